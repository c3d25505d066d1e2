// The menu checker's warnings about a line's words and about lines read in pieces.
#include <cstring>

#include "check/check_report.h"
#include "check/check_text.h"
#include "menu/menu_line.h"
#include "menu/text.h"

namespace {

// Where word i of the note begins in its text: the split copy keeps every offset.
size_t word_offset(const menu_line_note& note, int i) {
  return static_cast<size_t>(note.words[i] - note.split);
}
size_t word_end(const menu_line_note& note, int i) {
  return word_offset(note, i) + std::strlen(note.words[i]);
}

// True with *value for a whole decimal number, sign allowed; large values saturate, as any
// value that large wraps anyway.
bool whole_number(const char* word, long long* value) {
  const char* p = word;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (!*p) return false;
  long long v = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (v < 1000000) v = v * 10 + (*p - '0');
  }
  *value = negative ? -v : v;
  return true;
}

std::string first_word_hint(const char* word) {
  if (word[0] == ';' || std::strncmp(word, "//", 2) == 0)
    return std::string("a comment line begins with ") + menu_comment_mark;
  if (std::strlen(word) <= 3 && prefix_match(word, "SET"))
    return "a colour directive reads SET COLOR FOREGRND n, SET COLOR BACKGRND n or SET COLOR "
           "HIGHLITE t b";
  return "begin the line with its id: 0 quits, 1-99 chain-aware, 100-255 plain";
}

void note_first_word(const menu_line_note& note, check_report* report) {
  const char* word = note.words[0];
  int id = note.line->id;
  std::string at = line_prefix(note.number);
  long long value = 0;
  if (whole_number(word, &value)) {
    if (value == id) return;
    report->warnings.push_back(
        at + "id " + word + " is read as " + std::to_string(id) + ", as numbers wrap at 65536" +
        (id == 0 ? ", so the line is a Quit item" : "") + "; ids run from 0 to 255");
    return;
  }
  std::string what = at + "first word " + as_written(word) + " is not a number, so ";
  what += id == 0 ? "the line is a Quit item (id 0)"
                  : "the shell reads id " + std::to_string(id) + " from its first digits";
  report->warnings.push_back(what + "; " + first_word_hint(word));
}

void note_extra_words(const menu_line_note& note, check_report* report) {
  if (note.word_count < 4) return;
  std::string rest = note.text + word_offset(note, 3);
  report->warnings.push_back(line_prefix(note.number) +
                             "words after the third are ignored: " + as_written(rest) +
                             "; put a command and its arguments in quotes, as in "
                             "100 Edit \"vi notes\"");
}

// Why word i (label or command) does not read as written, or "" when it does. The byte in
// the text where the split ended the word tells how it ended: a quote, a blank, the end.
std::string quote_problem(const menu_line_note& note, int i) {
  const char* text = note.text;
  size_t start = word_offset(note, i), end = word_end(note, i);
  // A word right after the quote that closed the one before is that word's problem.
  bool glued = start > 0 && text[start - 1] == '"' && word_end(note, i - 1) == start - 1;
  if (glued) return "";
  bool quoted_word = start > 0 && text[start - 1] == '"';
  if (!quoted_word) {
    if (!std::strchr(note.words[i], '"')) return "";
    return "a quote inside a word is kept as a character and groups nothing; put the quotes "
           "around the whole word";
  }
  if (note.words[i][0] == '"')
    return "\"\" does not make an empty word: the second quote begins the text, which runs to "
           "the next quote; give the word at least one character";
  if (text[end] == 0)
    return "its quote is never closed, so it runs to the end of the line; close the quote";
  if (text[end + 1] != 0 && !is_blank(static_cast<unsigned char>(text[end + 1])))
    return "a quoted word ends at the next quote, and the text after it begins a word of its "
           "own; quotes cannot be nested, leave the inner ones out";
  return "";
}

void note_quotes(const menu_line_note& note, check_report* report) {
  for (int i = 1; i < 3 && i < note.word_count; ++i) {
    std::string why = quote_problem(note, i);
    if (why.empty()) continue;
    std::string shown = i == 1 ? "label reads as " + quoted(note.item->label)
                               : "command reads as " + as_written(note.item->command);
    report->warnings.push_back(line_prefix(note.number) + shown + ": " + why);
  }
}

}  // namespace

void note_line_words(const menu_line_note& note, check_report* report) {
  if (note.line->kind != line_item) return;
  note_first_word(note, report);
  note_extra_words(note, report);
  note_quotes(note, report);
}

void note_piece(const menu_line_note& note, const std::string& became, check_report* report) {
  if (note.number != report->pieces.number) {
    finish_pieces(report);
    report->pieces = {note.number, {}, {}};
  }
  report->pieces.lengths.push_back(note.length);
  report->pieces.became.push_back(became);
}

void finish_pieces(check_report* report) {
  const line_pieces& p = report->pieces;
  bool more = false;
  for (size_t i = 1; i < p.became.size(); ++i) more = more || !p.became[i].empty();
  if (!more) return;
  std::string what = line_prefix(p.number) + "the line is longer than " +
                     std::to_string(menu_line_limit) + " characters and is read in pieces:";
  // Every piece but the last ended at the limit; the last one runs to the line's end.
  int from = 1;
  for (size_t i = 0; i < p.became.size(); ++i) {
    std::string span = std::to_string(from);
    span += i + 1 < p.became.size() ? "-" + std::to_string(from + p.lengths[i] - 1) : " on";
    what += std::string(i ? "," : "") + " characters " + span + " became " +
            (p.became[i].empty() ? "nothing" : p.became[i]);
    from += p.lengths[i];
  }
  report->warnings.push_back(what + "; keep lines to " + std::to_string(menu_line_limit) +
                             " characters (a long command can go in a script)");
}
