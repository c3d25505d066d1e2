// The menu checker's findings while it reads a menu: the items, the warnings, the line in hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "menu/menu_file.h"

struct checked_item {
  int line = 0;
  int id = 0;
  std::string label;    // as the menu shows it
  std::string command;  // as the runner gets it
};

// The pieces of one line, gathered until the next line starts.
struct line_pieces {
  int number = 0;                   // the line they belong to
  std::vector<int> lengths;         // characters in each piece as read
  std::vector<std::string> became;  // what each piece became, "" for nothing
};

struct check_report {
  std::vector<checked_item> items;
  std::vector<std::string> warnings;  // what is likely a mistake: the exit status says so
  std::vector<std::string> notes;     // how a sound menu will behave, worth knowing
  int last_line = 0;                  // line of the last piece read
  int unread = 0;                     // lines with content past the fifteenth item
  int unread_first = 0;               // the first of them
  int unread_last = 0;                // the line of the last such piece counted
  line_pieces pieces;                 // the line being read
  int foreground_line = 0;            // the directive that set the text colour in force, 0 for none
  int background_line = 0;            // and the one that set the background
  int highlight_line = 0;             // and the one that set the bar's colours
  // The locale the checker runs in, which the shell's terminal would use too.
  bool utf8_locale = true;
  std::string codeset;              // its codeset's name
  uint32_t codeset_high[128] = {};  // its characters for the bytes 0x80-0xFF
};

// Warnings about how an item line's words were read: a first word that is not its id, words
// past the third, quotes that do not group the way they look.
void note_line_words(const menu_line_note& note, check_report* report);
// Records what a piece became ("" for nothing); the pieces of a line longer than a piece that
// made something are told when the next line starts, or by finish_pieces at the end.
void note_piece(const menu_line_note& note, const std::string& became, check_report* report);
void finish_pieces(check_report* report);
// Warnings about each item's program by the runner's own rules: shell syntax, the extension
// cut, the lookup (a program passed over in a directory others can write), and system programs
// given a chain-aware id; a note for a program the current directory gives ahead of PATH.
void note_programs(check_report* report);
