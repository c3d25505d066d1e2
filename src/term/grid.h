// What the terminal shows (the front buffer) and the output that brings it to the console grid.
#pragma once
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "term/caps.h"
#include "term/glyph.h"

// The shell never draws on the grid's last row (the picture and the box end at row 22, the
// cursor parks on row 23), so a terminal of 24 rows shows all of it: the last row is dropped.
constexpr int grid_min_rows = 24;
constexpr char too_small_notice[] = "terminal too small: need 80x24";

struct term_grid {
  screen_cell front[screen_cells];  // what the terminal shows now, valid when front_known
  bool front_known = false;         // false: the next flush repaints every cell
  int rows = screen_rows;           // the real size of the terminal
  int cols = screen_cols;
  int attr = -1;          // look in effect on the terminal (caps_look), -1 unknown
  int cleared_attr = -1;  // the console's clear_attr at the last render
  int border = -1;        // colour painted around the grid, -1 not painted
  bool notice = false;    // the too-small notice is what the terminal shows
  int cursor_row = -1;    // where the real cursor was left, -1 unknown
  int cursor_col = -1;
  // What the last render left: the console's change count it drew, and the terminal after it.
  struct rendered_mark {
    unsigned changes = 0;
    int rows = -1, cols = -1, attr = -1, cursor_row = -1, cursor_col = -1;
    bool operator==(const rendered_mark&) const = default;
  } rendered;
  // The characters of the bytes 0x80-0xFF in the terminal's codeset when it is not UTF-8, for
  // a label's characters beyond ASCII; nullptr for none.
  const uint32_t* codeset_high = nullptr;
};

// True when the terminal has fewer than 80 columns or grid_min_rows rows: the notice shows
// in place of the grid.
bool grid_too_small(const term_grid& g);
// Forgets what the terminal shows (after a child, a resize or a stop), so the next render
// repaints everything. Draws nothing.
void grid_invalidate(term_grid* g);
// Whether the terminal still shows c as the last render left it: nothing changed in c since
// (by its change count, which every console operation moves) nor on the terminal. A render then
// has nothing to send.
bool grid_shows(const term_grid& g, const console_state& c);
// Appends to out what turns the terminal into console c: the changed cells only (of the rows
// the terminal has), the area beyond 80x25 in the border colour, then the cursor at the console
// cursor. On a terminal too small for the grid the notice replaces it. Updates g to what was
// sent.
void grid_render(term_grid* g, const console_state& c, const term_caps& caps, glyph_mode mode,
                 std::string* out);
