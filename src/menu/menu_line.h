// What the loader makes of one line of a menu file, told from the line's words alone.
#pragma once

#include "platform/fixed_text.h"

constexpr int menu_line_limit = 132;     // characters per line piece
constexpr int menu_label_limit = 22;     // columns of a label the menu shows
constexpr int menu_foreground_top = 15;  // a directive sets text colours 0 up to this
constexpr int menu_background_top = 7;   // and background colours 0 up to this

enum { line_blank, line_comment, line_one_word, line_directive, line_bad_id, line_item };
// A line whose first word begins with this is a comment, skipped like a blank line.
constexpr char menu_comment_mark = '#';
enum { directive_none, directive_unknown, directive_foreground, directive_background };
// SET COLOR HIGHLITE text background: the bar's colours.
constexpr int directive_highlight = directive_background + 1;

// How one line reads. Self-contained: nothing in it points into the words it came from.
struct menu_line {
  int kind = line_blank;
  int directive = directive_none;       // directives: which one
  int value = 0;                        // directives: the number given (HIGHLITE: the text colour)
  int bar_background = 0;               // HIGHLITE: the background colour given
  bool sets_colour = false;             // directives: the number is in range, so the colour is set
  bool malformed = false;               // HIGHLITE: a number missing or not one, so nothing is set
  int id = 0;                           // items and bad ids: the first word's number
  int label_length = 0;                 // items: label columns before the cut
  fixed_text<menu_line_limit> label;    // items: the label as written, cut to its columns
  fixed_text<menu_line_limit> command;  // items: the command, blanks at its ends cut
};

// Classifies a line split into count words (at most 4, the last holding the rest of the line,
// as split_words leaves it; no words is a blank line, a first word that begins with
// menu_comment_mark a comment). Words longer than a line piece are taken only up to
// menu_line_limit bytes.
menu_line classify_menu_line(int count, char* const* words);
