// A screen that follows an output as a terminal of one terminfo entry would, for entries the
// emulated terminal does not speak (adm3a, vt52, hp2640a): where each character lands. Where
// the entry has magic cookies (xmc), each attribute string takes that many cells, as there.
#pragma once
#include <map>
#include <string>
#include <vector>

struct entry_screen {
  int rows = 0, cols = 0;
  int xmc = 0;      // cells an attribute string takes
  bool am = false;  // writing past the last column goes on at the next row
  std::map<std::string, std::vector<int>> steps;  // what each of the entry's strings does
  std::vector<std::string> cells;                 // rows x cols, each a character in UTF-8
  int row = 0, col = 0;
  std::string unknown;  // where the output held a control byte of no listed string, escaped
};

// Reads the entry of term (terminfo itself, not the shell's code): 1, or 0 when terminfo cannot
// set it up.
int entry_screen_load(const char* term, int rows, int cols, entry_screen* s);
// Blanks the screen, cursor home, then follows out.
void entry_screen_show(entry_screen* s, const std::string& out);
// One row's characters, blanks as spaces; count of them from col (-1: to the row's end).
std::string entry_screen_row(const entry_screen& s, int row, int col = 0, int count = -1);
