// Classifying a menu line: blank, one word, colour directive, id out of range, or an item.
#include "menu/menu_line.h"

#include <cstring>

#include "menu/label_utf8.h"
#include "menu/menu_item.h"
#include "menu/text.h"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// What the words are as a colour directive; *value gets the number of a known one, and
// *second the background of a HIGHLITE.
int read_color_directive(int count, char* const* words, int* value, int* second) {
  if (count < 4) return directive_none;
  if (!prefix_match(words[0], "SET") || !prefix_match(words[1], "COLOR")) return directive_none;
  int kind;
  if (prefix_match(words[2], "FOREGRND"))
    kind = directive_foreground;
  else if (prefix_match(words[2], "BACKGRND"))
    kind = directive_background;
  else if (prefix_match(words[2], "HIGHLITE"))
    kind = directive_highlight;
  else
    return directive_unknown;
  if (!is_digit(words[3][0])) return directive_none;
  *value = read_decimal(words[3]);
  if (kind != directive_highlight) return kind;
  // Its two numbers are in the last word, which holds the rest of the line: the background is
  // the word after the text colour, and it too must begin with a digit.
  const char* p = words[3];
  while (*p && !is_blank(static_cast<unsigned char>(*p))) ++p;
  while (is_blank(static_cast<unsigned char>(*p))) ++p;
  if (!is_digit(*p)) return directive_none;
  *second = read_decimal(p);
  return kind;
}

// Whether a directive's numbers are in range, so that it sets its colours.
bool directive_in_range(const menu_line& line) {
  switch (line.directive) {
    case directive_foreground:
      return line.value >= 0 && line.value <= menu_foreground_top;
    case directive_background:
      return line.value >= 0 && line.value <= menu_background_top;
    case directive_highlight:
      return line.value >= 0 && line.value <= menu_foreground_top && line.bar_background >= 0 &&
             line.bar_background <= menu_background_top;
  }
  return false;
}

// Copies at most a line piece of word into to, which holds menu_line_limit + 1 bytes.
void copy_word(char* to, const char* word) {
  size_t n = strnlen(word, menu_line_limit);
  std::memcpy(to, word, n);
  to[n] = 0;
}

// Converted first so that the cut counts characters, not UTF-8 bytes.
void take_label(const char* word, menu_line* line) {
  char text[menu_line_limit + 1];
  copy_word(text, word);
  line->label_length = convert_label_utf8(text);
  copy_word(line->label, text);
  line->label[menu_label_limit] = 0;
}

}  // namespace

menu_line classify_menu_line(int count, char* const* words) {
  menu_line line;
  if (count < 1) return line;
  if (words[0][0] == menu_comment_mark) {
    line.kind = line_comment;
    return line;
  }
  if (count < 2) {
    line.kind = line_one_word;
    return line;
  }
  line.directive = read_color_directive(count, words, &line.value, &line.bar_background);
  if (line.directive != directive_none) {
    line.kind = line_directive;
    line.sets_colour = directive_in_range(line);
    return line;
  }
  line.id = read_decimal(words[0]);
  if (line.id < 0 || line.id >= item_id_bound) {
    line.kind = line_bad_id;
    return line;
  }
  line.kind = line_item;
  take_label(words[1], &line);
  if (count > 2) {
    copy_word(line.command, words[2]);
    trim_blanks(line.command);
  }
  return line;
}
