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
// Loads the menu ring and returns its first item; exits with a fatal message on failure.
// REQUIRES: the read buffer in shell_state is allocated and reset.
menu_item* load_menu(const char* name);
