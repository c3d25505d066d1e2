// Diffs the console grid against what the terminal shows and builds the output for a flush.
#include "term/grid.h"

#include "term/caps_output.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Above this many changed cells a flush also tries erasing the screen first and keeps
// whichever output is shorter; below it the erase cannot pay for itself.
constexpr int erase_trial_cells = 100;

// What the output built so far leaves the terminal in.
struct pen {
  int row = -1;  // cursor; -1 unknown, also after the last column (the terminal may wrap)
  int col = -1;
  int attr = -1;          // look in effect (caps_look), -1 unknown
  bool lines_on = false;  // the line-drawing set is selected
};

// One rendering of the console grid for one terminal: what it draws from and into. A pricing
// run is a copy with commit off and a pen and output of its own.
struct render {
  term_grid* g;            // what the terminal shows
  const console_state& c;  // what it is to show
  const term_caps& caps;   // how to say it
  glyph_mode mode;         // how code page 437 bytes are shown
  bool commit;             // the front buffer takes what is sent; off: the output is only priced
  pen* p;                  // where the output built so far leaves the terminal
  std::string* out;        // the output
};

// The grid rows the terminal shows: all 25, or the first 24 on a terminal of 24 rows.
int shown_rows(const term_grid& g) {
  return std::min(g.rows, screen_rows);
}

bool blank(const screen_cell& c) {
  return c.kind == cell_byte && (c.ch == ' ' || c.ch == 0);
}

// Cells alike bit for bit, the common case of a diff, told at the cost of one comparison.
bool same_bits(const screen_cell& a, const screen_cell& b) {
  static_assert(sizeof(screen_cell) == sizeof(uint32_t));
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Cells that look alike on the terminal: 0 shows as a space.
bool same_look(const screen_cell& a, const screen_cell& b) {
  return a.attr == b.attr && (a.ch == b.ch || (blank(a) && blank(b)));
}

// Where the terminal has no look for the bar (no colours, no reverse or standout), a marker in
// the blank just before it shows where it is: every terminal can draw it.
constexpr unsigned char bar_marker = '>';

bool bar_needs_marker(const term_caps& caps) {
  return caps.colours == 0 && caps.standout.empty();
}

// The cell as this terminal shows it: the console's, or the marker in the blank of the cleared
// colours that comes just before a stretch of other colours (the bar) on the same row.
screen_cell shown_cell(const console_state& c, const term_caps& caps, int i) {
  const screen_cell& cell = c.cells[i];
  if (!bar_needs_marker(caps) || i % screen_cols == screen_cols - 1) return cell;
  if (!blank(cell) || cell.attr != c.clear_attr || c.cells[i + 1].attr == c.clear_attr) return cell;
  screen_cell marker = cell;
  marker.ch = bar_marker;
  return marker;
}

// How a cell's attribute is shown on this terminal.
int look_of(const term_caps& caps, const console_state& c, int attr) {
  return caps_look(caps, attr, c.clear_attr);
}

// The area beyond the grid stands in for the PC's border colour; without colours it is plain.
int border_look(const term_caps& caps, const console_state& c) {
  return caps.colours > 0 ? c.border * 16 + 7 : attr_default;
}

// The notice is no menu cell: it shows in the terminal's own colours.
void render_notice(term_grid* g, const term_caps& caps, std::string* out) {
  put_attr(out, caps, g->attr, attr_default);
  put_clear(out, caps, std::max(g->rows, 1), std::max(g->cols, 1));
  int len = std::min(static_cast<int>(std::strlen(too_small_notice)), std::max(g->cols, 1));
  put_move(out, caps, std::max(g->rows, 1) / 2, std::max(g->cols - len, 0) / 2);
  out->append(too_small_notice, static_cast<size_t>(len));
  g->attr = attr_default;
  g->notice = true;
  g->cursor_row = g->cursor_col = -1;
}

void lines_off(const term_caps& caps, pen* p, std::string* out) {
  if (p->lines_on) put_cap(out, caps.rmacs);
  p->lines_on = false;
}

// The glyphs of cells [from, to) of a row again, when they all show in the current colours:
// over a short stretch they cost less than a cursor move.
bool resend_cells(const render& r, int row, int from, int to, size_t limit, std::string* out) {
  bool lines = r.p->lines_on;
  for (int col = from; col < to; ++col) {
    const screen_cell cell = shown_cell(r.c, r.caps, row * screen_cols + col);
    // A label's characters beyond ASCII may not be one column on every terminal.
    if (cell.kind != cell_byte) return false;
    if (look_of(r.caps, r.c, cell.attr) != r.p->attr) return false;
    put_glyph(out, r.caps, r.mode, static_cast<unsigned char>(cell.ch), &lines);
    if (out->size() >= limit) return false;
  }
  r.p->lines_on = lines;
  return true;
}

// Moves the cursor to row, col by the shortest of: an absolute move, a move right, a step
// left, or sending again the unchanged cells in between.
void move_to(const render& r, int row, int col) {
  pen* p = r.p;
  if (p->row == row && p->col == col) return;
  std::string best;
  put_move(&best, r.caps, row, col);
  if (p->row == row && p->col >= 0 && col > p->col) {
    std::string right;
    put_right(&right, r.caps, col - p->col);
    if (!right.empty() && right.size() < best.size()) best = right;
    std::string again;
    if (resend_cells(r, row, p->col, col, best.size(), &again)) best = again;
  } else if (p->row == row && col == p->col - 1 && !r.caps.cub1.empty()) {
    std::string left;
    put_cap(&left, r.caps.cub1);
    if (left.size() < best.size()) best = left;
  }
  *r.out += best;
  p->row = row;
  p->col = col;
}

// With commit the front buffer takes the cell; otherwise the output is only being priced.
void send_cell(const render& r, int i) {
  const screen_cell want = shown_cell(r.c, r.caps, i);
  int row = i / screen_cols, col = i % screen_cols;
  move_to(r, row, col);
  int look = look_of(r.caps, r.c, want.attr);
  put_attr(r.out, r.caps, r.p->attr, look);
  r.p->attr = look;
  int sure = 1, width = 1;
  if (want.kind == cell_byte) {
    put_glyph(r.out, r.caps, r.mode, static_cast<unsigned char>(want.ch), &r.p->lines_on);
  } else {
    sure = put_char_cell(r.out, r.caps, r.mode, r.g->codeset_high, r.c, want, &r.p->lines_on);
    if (cell_is_wide(want) && col + 1 < screen_cols) {
      width = 2;
      if (r.commit) r.g->front[i + 1] = r.c.cells[i + 1];
    }
  }
  if (r.commit) r.g->front[i] = want;
  r.p->col = col + width;
  // Where the terminal's width table has the last word, the next cell is placed by address, so
  // a table that disagrees cannot push what follows, the frame least of all.
  if (!sure || r.p->col >= screen_cols) r.p->row = r.p->col = -1;
}

// Whether cell i of c shows as the terminal shows it (shown: what it shows, from i on). A wide
// character goes with its right half.
bool unchanged(const console_state& c, const term_caps& caps, const screen_cell* shown, int i) {
  if (!same_look(shown_cell(c, caps, i), shown[0])) return false;
  return !cell_is_wide(c.cells[i]) || i % screen_cols == screen_cols - 1 ||
         same_look(c.cells[i + 1], shown[1]);
}

// Sends every cell of c that differs from what the terminal shows, in reading order, except
// that the cell under the console cursor goes last: the cursor then needs one step back to
// reach it, not a move from wherever the last cell was (the dissolve's flushes end so). What
// the terminal shows is the front buffer, or with erased every cell as *erased (just after an
// erase). Without commit the front buffer is left as it was: the output is only being priced.
void render_cells(const render& r, const screen_cell* erased) {
  term_grid* g = r.g;
  const console_state& c = r.c;
  int cells = shown_rows(*g) * screen_cols;
  int last = cells - 1;
  bool last_skipped =
      r.caps.last_cell_scrolls && g->rows == shown_rows(*g) && g->cols == screen_cols;
  int cursor = -1;
  if (c.row >= 0 && c.row < shown_rows(*g) && c.col >= 0 && c.col < screen_cols - 1)
    cursor = c.row * screen_cols + c.col;
  bool known = erased || g->front_known;
  bool cursor_due = false;
  const screen_cell erased_pair[2] = {erased ? *erased : screen_cell{},
                                      erased ? *erased : screen_cell{}};
  // Without the bar's marker a cell shows as it is, so one alike bit for bit is unchanged.
  bool as_is = !bar_needs_marker(r.caps);
  for (int i = 0; i < cells; ++i) {
    const screen_cell& cell = c.cells[i];
    // A wide character's right half is sent with its left.
    if (cell.kind == cell_wide_right) continue;
    const screen_cell* shown = erased ? erased_pair : &g->front[i];
    if (known && as_is && !cell_is_wide(cell) && same_bits(cell, *shown)) continue;
    if (known && unchanged(c, r.caps, shown, i)) continue;
    // Writing the very last cell of such a terminal would scroll the whole screen up.
    if (last_skipped && i == last) continue;
    if (i == cursor) {
      cursor_due = true;
      continue;
    }
    send_cell(r, i);
  }
  if (cursor_due) send_cell(r, cursor);
  if (r.commit) g->front_known = true;
}

int changed_cells(const term_grid& g, const console_state& c, const term_caps& caps) {
  int cells = shown_rows(g) * screen_cols;
  if (!g.front_known) return cells;
  bool as_is = !bar_needs_marker(caps);
  int n = 0;
  for (int i = 0; i < cells; ++i) {
    if (as_is && same_bits(c.cells[i], g.front[i])) continue;
    n += !same_look(shown_cell(c, caps, i), g.front[i]);
  }
  return n;
}

// The colours most blank cells of c have: what an erase should leave.
int common_blank_attr(const console_state& c) {
  int count[256] = {};
  for (const screen_cell& cell : c.cells)
    if (blank(cell)) ++count[cell.attr];
  int best = c.clear_attr & 0xFF;
  for (int a = 0; a < 256; ++a)
    if (count[a] > count[best]) best = a;
  return best;
}

// Erases the whole terminal to blanks in attr; then only the other cells need sending. Without
// commit the front buffer is left as it was.
void render_erase(const render& r, int attr) {
  lines_off(r.caps, r.p, r.out);
  int look = look_of(r.caps, r.c, attr);
  put_attr(r.out, r.caps, r.p->attr, look);
  r.p->attr = look;
  put_clear(r.out, r.caps, r.g->rows, r.g->cols);
  r.p->row = r.p->col = 0;
  if (!r.commit) return;
  std::fill(r.g->front, r.g->front + screen_cells,
            screen_cell{' ', static_cast<unsigned char>(attr)});
  r.g->front_known = true;
  // The erase also covered the area beyond the grid.
  r.g->border = border_look(r.caps, r.c) == look ? r.c.border : -1;
}

// The changed cells, after an erase when that comes out shorter. The two are priced first,
// without a copy of the front buffer, then the shorter is rendered for good.
void render_grid(const render& r) {
  int attr = common_blank_attr(r.c);
  int changed = 0;
  if (!erase_shows(r.caps, look_of(r.caps, r.c, attr)) || !can_erase_screen(r.caps) ||
      (changed = changed_cells(*r.g, r.c, r.caps)) <= erase_trial_cells) {
    render_cells(r, nullptr);
    return;
  }
  bool erase = true;
  if (r.g->front_known) {
    const screen_cell blank{' ', static_cast<unsigned char>(attr)};
    pen erased_pen = *r.p;
    std::string erased_out;
    const render erased{r.g, r.c, r.caps, r.mode, false, &erased_pen, &erased_out};
    render_erase(erased, attr);
    render_cells(erased, &blank);
    // Over a known screen the plain diff may still be shorter, but each changed cell (all but a
    // bottom-right one that is skipped) costs it at least a byte: with more of them than the
    // erase took bytes it cannot be, and is not priced (a blank screen after the menu, say).
    if (changed - 1 <= static_cast<int>(erased_out.size())) {
      pen diffed_pen = *r.p;
      std::string diffed_out;
      render_cells({r.g, r.c, r.caps, r.mode, false, &diffed_pen, &diffed_out}, nullptr);
      erase = diffed_out.size() > erased_out.size();
    }
  }
  // Over an unknown screen there is nothing to diff against: the erase it is.
  if (erase) render_erase(r, attr);
  render_cells(r, nullptr);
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
void render_border(const render& r) {
  term_grid* g = r.g;
  const console_state& c = r.c;
  const term_caps& caps = r.caps;
  pen* p = r.p;
  std::string* out = r.out;
  if (g->rows <= screen_rows && g->cols == screen_cols) return;
  if (g->border == c.border) return;
  lines_off(caps, p, out);
  int look = border_look(caps, c);
  put_attr(out, caps, p->attr, look);
  p->attr = look;
  bool erase = erase_shows(caps, look) && !caps.el.empty() && !caps.ed.empty();
  if (g->cols > screen_cols) {
    for (int row = 0; row < shown_rows(*g); ++row) {
      if (!erase) {
        put_blanks(g, caps, row, screen_cols, g->cols - screen_cols, out);
        continue;
      }
      put_move(out, caps, row, screen_cols);
      put_cap(out, caps.el);
    }
  }
  if (g->rows > screen_rows && erase) {
    put_move(out, caps, screen_rows, 0);
    put_cap(out, caps.ed);
  } else {
    for (int row = screen_rows; row < g->rows; ++row) put_blanks(g, caps, row, 0, g->cols, out);
  }
  p->row = p->col = -1;
  g->border = c.border;
}

// The console's change count and the terminal as g has it now, to tell a render from the next.
term_grid::rendered_mark mark_of(const term_grid& g, const console_state& c) {
  return {c.changes, g.rows, g.cols, g.attr, g.cursor_row, g.cursor_col};
}

}  // namespace

bool grid_shows(const term_grid& g, const console_state& c) {
  return g.front_known && !g.notice && mark_of(g, c) == g.rendered;
}

bool grid_too_small(const term_grid& g) {
  return g.rows < grid_min_rows || g.cols < screen_cols;
}

void grid_invalidate(term_grid* g) {
  g->front_known = false;
  g->attr = -1;
  g->border = -1;
  g->notice = false;
  g->cursor_row = g->cursor_col = -1;
}

void grid_render(term_grid* g, const console_state& c, const term_caps& caps, glyph_mode mode,
                 std::string* out) {
  if (grid_too_small(*g)) {
    if (!g->notice) render_notice(g, caps, out);
    g->front_known = false;
    g->border = -1;
    return;
  }
  if (g->notice) grid_invalidate(g);
  // Without colours a cell's look depends on the colours the screen was cleared in.
  if (caps.colours == 0 && g->cleared_attr != c.clear_attr) g->front_known = false;
  g->cleared_attr = c.clear_attr;
  pen p;
  p.row = g->cursor_row;
  p.col = g->cursor_col;
  p.attr = g->attr;
  const render r{g, c, caps, mode, true, &p, out};
  render_grid(r);
  render_border(r);
  // The console cursor may sit just past the grid after a write that ran to the end.
  move_to(r, std::clamp(c.row, 0, shown_rows(*g) - 1), std::clamp(c.col, 0, screen_cols - 1));
  lines_off(caps, &p, out);
  g->attr = p.attr;
  g->cursor_row = p.row;
  g->cursor_col = p.col;
  g->rendered = mark_of(*g, c);
}
