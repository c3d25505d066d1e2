// The menu file: finding it, reading it line by line, and building the menu ring.
#pragma once
#include <cstdint>
#include <string>

#include "menu/menu_item.h"
#include "menu/menu_line.h"
#include "menu/menu_reader.h"

constexpr int menu_max_items = 15;
// The menu file read when none is named. One object in every file that includes this, so a
// caller can tell it by its address.
inline constexpr char default_menu_name[] = "vurudoza.asc";

// 1 with the path found (current directory first, then each PATH directory) in out, else 0.
// named: the user named the file, so it is looked for as given wherever that is; for the
// default name (0) a current directory that is not trusted (directory_is_trusted) is skipped.
int find_menu_file(const char* name, std::string* out, int named = 1);

// A loaded menu: the ring and the colours its directives set.
struct menu_file {
  menu_item* first = nullptr;  // the ring's first item; release_menu frees the ring
  int16_t item_count = 0;      // items in the ring, at most menu_max_items
  int16_t foreground = 7;      // text colour the directives set, 7 when none does
  int16_t background = 0;      // background colour the directives set, 0 when none does
  int16_t highlight = -1;      // the bar's attribute a SET COLOR HIGHLITE set, -1 when none does
  std::string failure;         // for menu_cannot_open: the file and why, one line with its line end
};

// What menu_file_load gives; menu_load_error says each failure the way the shell does.
// menu_cannot_open: the file was found, but the system had no descriptor (or memory) to open
// it with; failure says so.
enum { menu_loaded, menu_not_found, menu_no_commands, menu_no_memory, menu_cannot_open };
// The message of a failure; for menu_not_found the name looked for follows it.
const char* menu_load_error(int rc);

// How the loader read one line piece, for the menu checker. Pointers live only during the call.
struct menu_line_note {
  const char* path = nullptr;    // the file found
  int number = 0;                // line number in the file, from 1
  int length = 0;                // the piece's length as read: 0 only for the empty end
  const char* text = nullptr;    // the piece, blanks at its ends cut
  const char* split = nullptr;   // a copy of text split into words in place
  char* const* words = nullptr;  // the words, pointing into split (same offsets as text)
  int word_count = 0;
  const menu_line* line = nullptr;  // how the piece was classified
  const menu_item* item = nullptr;  // the item made from it, for an item line
  bool unread = false;  // after the last item the menu holds: the shell never reads it, and
                        // it is read only for an observer, classified but made into nothing
};
using menu_observer = void (*)(const menu_line_note& note, void* context);

// Finds the menu file named (named as for find_menu_file), reads it into *out (the first 15
// items, the colours of the directives before them) and frees the read buffer again; observer,
// when given, hears of every line piece read, and of every one after the fifteenth item, which
// the shell itself never reads (those come marked unread). Returns menu_loaded, or a failure with
// *out left empty.
int menu_file_load(const char* name, menu_file* out, menu_observer observer = nullptr,
                   void* context = nullptr, int named = 1);
// A new item for an item line, in one allocation with its label and command; nullptr when
// there is no memory.
menu_item* make_menu_item(const menu_line& line);
// Releases a ring made by menu_file_load. The shell keeps its menu to the end and never calls
// it; tools and tests that load many menus do.
void release_menu(menu_item* first);
