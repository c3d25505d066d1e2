// Start-up: the command line, the exchange file, the colours.
#pragma once
#include <cstdint>

#include "menu/menu_file.h"

// Reads the options (any -F<n> or -B<n> in a word that begins with "-", and an M before them that
// turns the mouse off) and returns the menu file name (the first word without "-"), or
// default_menu_name itself when no word names one.
const char* parse_command_line(int argc, char** argv);
// Turns the mouse off when VURUDOZA_MOUSE is 0.
void settle_mouse();
// Opens the trace VURUDOZA_TRACE names (a file, or syslog), when it names one.
void open_trace();
// Applies the option colours and computes normal_attr and highlight_attr, the menu's own bar
// where it set one (settle_menu_colours).
void settle_colours();

// Everything the shell does before it takes the terminal, in order: the options (and the mouse
// setting), the trace, the exchange file (make_exchange_file), the picture's seed, the menu (kept
// in shell.menu), the colours, the work buffer. Returns the menu's first item; a missing or empty
// menu, or no memory, is a fatal exit.
menu_item* shell_start(int argc, char** argv);
