// What is sent to the terminal for each drawing step, from its capabilities.
#pragma once
#include <string>

#include "term/caps.h"

// PC colour order (1 blue, 4 red) to ANSI order (1 red, 4 blue).
constexpr int ansi_from_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A parameterised string with its parameters filled in; empty for an empty string.
std::string caps_param(const std::string& cap, int p1, int p2 = 0);
// Appends a capability without its "$<n>" padding: we write into a buffer, not at a baud rate.
void put_cap(std::string* out, const std::string& cap);
// Moves the cursor to row, col (from 0): by cup, else vpa then hpa.
void put_move(std::string* out, const term_caps& caps, int row, int col);
// Moves the cursor count columns right (count >= 1) by cuf, else cuf1 repeated; appends
// nothing when the terminal has neither.
void put_right(std::string* out, const term_caps& caps, int count);
// Blanks a terminal of rows x cols in the current colours and puts the cursor home: clear,
// else a move home and ed, else el on every row, else blanks (never the bottom-right cell of a
// terminal where writing it scrolls).
void put_clear(std::string* out, const term_caps& caps, int rows, int cols);
// True when the whole screen can be erased by a string (clear, or ed from home).
bool can_erase_screen(const term_caps& caps);
// How attribute attr is shown: itself on a terminal with colours. Without them the attribute
// the screen was cleared in (cleared: the picture, the frame, the labels) shows plain and any
// other (the bar) as attr_standout, or plain too where the terminal has no such look.
int caps_look(const term_caps& caps, int attr, int cleared);
// True when erasing in look leaves blanks that show it: the terminal's own colours always,
// colours only where the terminal erases in the current background.
bool erase_shows(const term_caps& caps, int look);
// Changes the look from `from` (-1: unknown) to `to`: a grid attribute (explicit colours, also
// for light grey on black), attr_default or attr_standout. Bold (bright text on 8 colours) and
// reverse are used only where sgr0 can turn them off. Sends one SGR sequence where the
// terminal's strings allow.
void put_attr(std::string* out, const term_caps& caps, int from, int to);
