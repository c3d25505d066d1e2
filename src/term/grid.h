// What the terminal shows (the front buffer) and the output that brings it to the console grid.
#pragma once
#include <string>

#include "platform/console.h"
#include "term/caps.h"
#include "term/glyph.h"

constexpr char too_small_notice[] = "terminal too small: need 80x25";

struct term_grid {
  screen_cell front[screen_cells];  // what the terminal shows now, valid when front_known
  bool front_known = false;         // false: the next flush repaints every cell
  int rows = screen_rows;           // the real size of the terminal
  int cols = screen_cols;
  int attr = -1;        // colours in effect on the terminal, -1 unknown
  int border = -1;      // colour painted around the grid, -1 not painted
  bool notice = false;  // the too-small notice is what the terminal shows
  int cursor_row = -1;  // where the real cursor was left, -1 unknown
  int cursor_col = -1;
};

// Forgets what the terminal shows (after a child, a resize or a stop), so the next render
// repaints everything. Draws nothing.
void grid_invalidate(term_grid* g);
// Appends to out what turns the terminal into console c: the changed cells only, the area
// beyond 80x25 in the border colour, then the cursor at the console cursor. On a terminal
// smaller than 80x25 the notice replaces the picture. Updates g to what was sent.
void grid_render(term_grid* g, const console_state& c, const term_caps& caps, glyph_mode mode,
                 std::string* out);
