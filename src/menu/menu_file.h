// The menu file: finding it, reading it line by line, and building the menu ring.
#pragma once
#include <string>

#include "menu/menu_item.h"

constexpr int menu_line_limit = 132;  // characters per line piece
constexpr int menu_max_items = 15;
constexpr int menu_label_limit = 22;
constexpr int read_buffer_size = 512;

// 1 with the path found (current directory first, then each PATH directory) in out, else 0.
int find_menu_file(const char* name, std::string* out);
// Moves the first ':'-separated element of list to out; 0 when list is empty.
int next_path_entry(std::string* list, std::string* out);
// Next line (line feed kept, carriage returns dropped) into buffer, at most limit characters
// plus a terminator; returns the last byte taken, 0x1A at the end, 0 once the end was seen.
int next_menu_line(char* buffer, int limit, int handle);
// 1 when the words were a colour directive (consumed), 0 when they form an item line.
int apply_color_directive(int count, char** words);

// What the words of a line are as a colour directive, without applying it; *value gets the
// number of a foreground or background directive.
enum { directive_none, directive_unknown, directive_foreground, directive_background };
int read_color_directive(int count, char** words, int* value);

// How load_menu read one line piece, for the menu checker. Pointers live only during the call.
enum { line_blank, line_one_word, line_directive, line_bad_id, line_item };
struct menu_line_note {
  const char* path = nullptr;  // the file found
  int number = 0;              // line number in the file, from 1
  const char* text = nullptr;  // the piece as read (trimmed in place once kind is known)
  int length = 0;              // its length as read: 0 only for the empty piece at the end
  int kind = line_blank;
  char** words = nullptr;  // the piece's words, when it had some
  int word_count = 0;
  int id = 0;                 // the id read (items and bad ids)
  int label_length = 0;       // label characters before the 22-character cut
  menu_item* item = nullptr;  // the item made from the line
};
using menu_observer = void (*)(const menu_line_note& note, void* context);
// Has load_menu report every line piece it reads; nullptr stops it.
void set_menu_observer(menu_observer observer, void* context);
// Releases a ring made by load_menu. The shell keeps its menu to the end and never calls it;
// tools and tests that load many menus do.
void release_menu(menu_item* first);
// Loads the menu ring and returns its first item; exits with a fatal message on failure.
// REQUIRES: the read buffer in shell_state is allocated and reset.
menu_item* load_menu(const char* name);
