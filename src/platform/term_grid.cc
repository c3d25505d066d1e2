// Diffs the console grid against what the terminal shows and builds the output for a flush.
#include "platform/term_grid.h"

#include <algorithm>
#include <cstring>

namespace {

bool too_small(const term_grid& g) {
  return g.rows < screen_rows || g.cols < screen_cols;
}

void render_notice(term_grid* g, const term_caps& caps, std::string* out) {
  put_cap(out, caps.sgr0);
  put_cap(out, caps.clear);
  int len = std::min(static_cast<int>(std::strlen(too_small_notice)), std::max(g->cols, 1));
  put_move(out, caps, std::max(g->rows, 1) / 2, std::max(g->cols - len, 0) / 2);
  out->append(too_small_notice, static_cast<size_t>(len));
  g->attr = 0x07;
  g->notice = true;
  g->cursor_row = g->cursor_col = -1;
}

void render_cells(term_grid* g, const console_state& c, const term_caps& caps, glyph_mode mode,
                  std::string* out, bool* lines_on) {
  int last = -2;
  for (int i = 0; i < screen_cells; ++i) {
    const screen_cell& want = c.cells[i];
    if (g->front_known && want == g->front[i]) continue;  // unchanged: send nothing
    int row = i / screen_cols, col = i % screen_cols;
    // Writing the very last cell of such a terminal would scroll the whole screen up.
    if (caps.last_cell_scrolls && row == g->rows - 1 && col == g->cols - 1) continue;
    if (i != last + 1 || col == 0) put_move(out, caps, row, col);
    put_attr(out, caps, g->attr, want.attr);
    g->attr = want.attr;
    put_glyph(out, caps, mode, want.ch, lines_on);
    g->front[i] = want;
    last = i;
  }
  g->front_known = true;
}

// Blanks a stretch of a row in the current colours.
void put_blanks(term_grid* g, const term_caps& caps, int row, int col, int count,
                std::string* out) {
  if (caps.last_cell_scrolls && row == g->rows - 1 && col + count == g->cols) --count;
  if (count <= 0) return;
  put_move(out, caps, row, col);
  out->append(static_cast<size_t>(count), ' ');
}

// The PC showed the border colour around the text area; the rest of a larger window stands in.
void render_border(term_grid* g, const console_state& c, const term_caps& caps, std::string* out,
                   bool* lines_on) {
  if (g->rows == screen_rows && g->cols == screen_cols) return;
  if (g->border == c.border) return;
  if (*lines_on) put_cap(out, caps.rmacs);
  *lines_on = false;
  int attr = c.border * 16 + 7;
  put_attr(out, caps, g->attr, attr);
  g->attr = attr;
  for (int r = 0; r < screen_rows; ++r)
    put_blanks(g, caps, r, screen_cols, g->cols - screen_cols, out);
  for (int r = screen_rows; r < g->rows; ++r) put_blanks(g, caps, r, 0, g->cols, out);
  g->border = c.border;
}

void render_cursor(term_grid* g, const console_state& c, const term_caps& caps, bool moved,
                   std::string* out) {
  // The console cursor may sit just past the grid after a write that ran to the end.
  int row = std::clamp(c.row, 0, screen_rows - 1);
  int col = std::clamp(c.col, 0, screen_cols - 1);
  if (!moved && row == g->cursor_row && col == g->cursor_col) return;
  put_move(out, caps, row, col);
  g->cursor_row = row;
  g->cursor_col = col;
}

}  // namespace

void grid_invalidate(term_grid* g) {
  g->front_known = false;
  g->attr = -1;
  g->border = -1;
  g->notice = false;
  g->cursor_row = g->cursor_col = -1;
}

void grid_render(term_grid* g, const console_state& c, const term_caps& caps, glyph_mode mode,
                 std::string* out) {
  if (too_small(*g)) {
    if (!g->notice) render_notice(g, caps, out);
    g->front_known = false;
    g->border = -1;
    return;
  }
  if (g->notice) grid_invalidate(g);
  size_t start = out->size();
  bool lines_on = false;
  render_cells(g, c, caps, mode, out, &lines_on);
  render_border(g, c, caps, out, &lines_on);
  if (lines_on) put_cap(out, caps.rmacs);
  render_cursor(g, c, caps, out->size() != start, out);
}
