// Following an output with a terminfo entry's strings: each string is one step on the screen.
#include "entry_screen.h"

#include <curses.h>
#include <term.h>

#include <algorithm>

#include "listed_bytes.h"

namespace {

enum step_kind {
  step_move,
  step_row,
  step_col,
  step_home,
  step_clear,
  step_el,
  step_ed,
  step_right,
  step_left,
  step_up,
  step_down,
  step_attr,
  step_none
};

// Drops the empty string that listed_string gives for a cap the entry lacks, so steps holds only
// strings that can match.
void add(entry_screen* s, const std::string& text, std::vector<int> step) {
  if (!text.empty()) s->steps.emplace(text, std::move(step));
}

void add_cap(entry_screen* s, const char* name, std::vector<int> step) {
  add(s, listed_string(name), std::move(step));
}

// Must run within with_entry, as tigetnum, tigetflag and listed_string read the entry set up
// there. A missing number comes back negative and counts as 0 cells.
void read_steps(entry_screen* s) {
  s->xmc = std::max(tigetnum("xmc"), 0);
  s->am = tigetflag("am") > 0;
  // Addresses first: emplace keeps the first meaning of a string that two caps share.
  for (int r = 0; r < s->rows; ++r)
    for (int c = 0; c < s->cols; ++c) add(s, listed_string("cup", r, c), {step_move, r, c});
  for (int r = 0; r < s->rows; ++r) add(s, listed_string("vpa", r), {step_row, r});
  for (int c = 0; c < s->cols; ++c) add(s, listed_string("hpa", c), {step_col, c});
  for (int n = 1; n <= s->cols; ++n) add(s, listed_string("cuf", n), {step_right, n});
  add_cap(s, "clear", {step_clear});
  add_cap(s, "home", {step_home});
  add_cap(s, "el", {step_el});
  add_cap(s, "ed", {step_ed});
  add_cap(s, "cuf1", {step_right, 1});
  add_cap(s, "cub1", {step_left});
  add_cap(s, "cuu1", {step_up});
  add_cap(s, "cud1", {step_down});
  for (const char* name : {"sgr0", "op", "bold", "rev", "smso", "rmso"})
    add_cap(s, name, {step_attr});
  for (int i = 0; i < 16; ++i)
    for (const char* name : {"setaf", "setf", "setab", "setb"})
      if (i < 8 || name[4] == 'f') add(s, listed_string(name, i), {step_attr});
  // These move nothing, but are filed so that entry_screen_show consumes them whole instead of
  // drawing their bytes or reporting them as unknown.
  for (const char* name :
       {"smacs", "rmacs", "enacs", "cnorm", "civis", "bel", "rmcup", "smcup", "sc", "rc"})
    add_cap(s, name, {step_none});
}

std::string& cell(entry_screen* s) {
  return s->cells[static_cast<size_t>(s->row * s->cols + s->col)];
}

// Blanks row from col on, then the whole rows below it, stopping before end_row.
void blank_from(entry_screen* s, int row, int col, int end_row) {
  for (int r = row; r < end_row; ++r)
    for (int c = r == row ? col : 0; c < s->cols; ++c)
      s->cells[static_cast<size_t>(r * s->cols + c)] = " ";
}

// One character at the cursor, the cursor then one on.
void put(entry_screen* s, const std::string& ch) {
  // The wrap waits for the next character. With 80 columns the 80th leaves col at 80; the 81st
  // then goes to column 0 of the next row with am, or overwrites column 79 without it. Nothing
  // scrolls: on the last row the wrap stays on that row.
  if (s->col >= s->cols) {
    if (!s->am)
      s->col = s->cols - 1;
    else
      s->col = 0, s->row = std::min(s->row + 1, s->rows - 1);
  }
  cell(s) = ch;
  ++s->col;
}

void take(entry_screen* s, const std::vector<int>& step) {
  switch (step[0]) {
    case step_move:
      s->row = step[1], s->col = step[2];
      break;
    case step_row:
      s->row = step[1];
      break;
    case step_col:
      s->col = step[1];
      break;
    case step_clear:
      blank_from(s, 0, 0, s->rows);
      s->row = s->col = 0;
      break;
    case step_home:
      s->row = s->col = 0;
      break;
    case step_el:
      // With a wrap pending col equals cols, so nothing on this row is blanked.
      blank_from(s, s->row, std::min(s->col, s->cols), s->row + 1);
      break;
    case step_ed:
      blank_from(s, s->row, std::min(s->col, s->cols), s->rows);
      break;
    case step_right:
      s->col = std::min(s->col + step[1], s->cols - 1);
      break;
    case step_left:
      // A pending wrap counts as the last column: from col 80 of 80 the cursor goes to 78.
      s->col = std::max(std::min(s->col, s->cols - 1) - 1, 0);
      break;
    case step_up:
      s->row = std::max(s->row - 1, 0);
      break;
    case step_down:
      s->row = std::min(s->row + 1, s->rows - 1);
      break;
    case step_attr:
      // Going through put, the blanks overwrite cells and wrap as text does.
      for (int i = 0; i < s->xmc; ++i) put(s, " ");
      break;
  }
}

}  // namespace

int entry_screen_load(const char* term, int rows, int cols, entry_screen* s) {
  *s = entry_screen{};
  s->rows = rows;
  s->cols = cols;
  return with_entry(term, [&] { read_steps(s); });
}

void entry_screen_show(entry_screen* s, const std::string& out) {
  s->cells.assign(static_cast<size_t>(s->rows * s->cols), " ");
  s->row = s->col = 0;
  s->unknown.clear();
  size_t longest_step = 0;
  for (const auto& [text, step] : s->steps) longest_step = std::max(longest_step, text.size());
  for (size_t i = 0; i < out.size();) {
    auto found = s->steps.end();
    // Tries the longest string first, so that one which begins another does not cut it short, and
    // before plain text, so that a printable lead-in is not drawn.
    for (size_t n = std::min(longest_step, out.size() - i); n > 0 && found == s->steps.end(); --n)
      found = s->steps.find(out.substr(i, n));
    if (found != s->steps.end()) {
      take(s, found->second);
      i += found->first.size();
      continue;
    }
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == '\r') {
      s->col = 0;
    } else if (c == '\n') {
      s->row = std::min(s->row + 1, s->rows - 1);
    } else if (c >= 0x80 && c < 0xC0 && s->col > 0) {
      // A UTF-8 continuation byte joins the cell its lead byte took, so C3 A9 fills one cell, even
      // with a wrap pending.
      s->cells[static_cast<size_t>(s->row * s->cols + s->col - 1)].push_back(out[i]);
    } else if (c >= 0x20 && c != 0x7f) {
      put(s, std::string(1, out[i]));
    } else if (s->unknown.empty()) {
      // Only the first such byte is reported; it takes no cell and the scan goes on.
      s->unknown = "at byte " + std::to_string(i) + ": " + escaped_bytes(out.substr(i, 16));
    }
    ++i;
  }
}

std::string entry_screen_row(const entry_screen& s, int row, int col, int count) {
  std::string text;
  // A count past the row's end is cut: col 78 and count 5 of 80 columns give two cells.
  int end = count < 0 ? s.cols : std::min(col + count, s.cols);
  for (int c = col; c < end; ++c) text += s.cells[static_cast<size_t>(row * s.cols + c)];
  return text;
}
