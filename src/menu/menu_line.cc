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

// What the words are as a colour directive; a known one's numbers go to line (value, and the
// background of a HIGHLITE).
int read_color_directive(int count, char* const* words, menu_line* line) {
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
  // The bar's directive came after the others: before it every such line was skipped, and a
  // wrong number still skips it rather than making an item of it.
  if (!is_digit(words[3][0])) {
    line->malformed = kind == directive_highlight;
    return line->malformed ? kind : directive_none;
  }
  line->value = read_decimal(words[3]);
  if (kind != directive_highlight) return kind;
  // Its two numbers are in the last word, which holds the rest of the line: the background is
  // the word after the text colour, and it too must begin with a digit.
  const char* p = words[3];
  while (*p && !is_blank(static_cast<unsigned char>(*p))) ++p;
  while (is_blank(static_cast<unsigned char>(*p))) ++p;
  line->malformed = !is_digit(*p);
  if (!line->malformed) line->bar_background = read_decimal(p);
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

// A line piece of a word, in a scratch area to work on in place: the area's size is fixed by
// its type, and the copy is bounded by the fixed_text it goes through.
using word_area = char[menu_line_limit + 1];
void copy_word(word_area& to, const char* word) {
  fixed_text<menu_line_limit> taken;
  taken.assign(word);
  std::memcpy(to, taken.c_str(), taken.size() + 1);
}

// The cut counts columns: a wide character two, a letter with its marks one, a code page 437
// byte one; what is past the label's columns is dropped.
void take_label(const char* word, menu_line* line) {
  word_area text;
  copy_word(text, word);
  line->label_length = label_columns(text);
  cut_label(text, menu_label_limit);
  line->label.assign(text);
}

// Blanks at the ends of the quotes are cut.
void take_command(const char* word, menu_line* line) {
  word_area text;
  copy_word(text, word);
  trim_blanks(text);
  line->command.assign(text);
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
  line.directive = read_color_directive(count, words, &line);
  if (line.directive != directive_none) {
    line.kind = line_directive;
    line.sets_colour = !line.malformed && directive_in_range(line);
    return line;
  }
  line.id = read_decimal(words[0]);
  if (line.id < 0 || line.id >= item_id_bound) {
    line.kind = line_bad_id;
    return line;
  }
  line.kind = line_item;
  take_label(words[1], &line);
  if (count > 2) take_command(words[2], &line);
  return line;
}
