// The console grid and the dispatch of the six operations to the active backend.
#include "platform/console.h"

#include <new>

#include "platform/keys.h"

namespace {

// The one screen there is; it lives as long as the process.
console_state grid;

bool on_grid(int row, int col) {
  return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}

}  // namespace

void console_put(int row, int col, screen_cell cell) {
  if (!on_grid(row, col)) return;
  ++grid.changes;
  screen_cell* at = &grid.cells[row * screen_cols + col];
  if (cell_is_wide(*at) && col + 1 < screen_cols && at[1].kind == cell_wide_right)
    at[1] = {' ', at[1].attr};
  if (at->kind == cell_wide_right && col > 0) at[-1] = {' ', at[-1].attr};
  *at = cell;
}

namespace {

void put(int row, int col, unsigned char ch, int attr) {
  console_put(row, col, {ch, static_cast<unsigned char>(attr)});
}

}  // namespace

void set_cursor(int row, int col) {
  ++grid.changes;
  grid.row = row;
  grid.col = col;
}

void write_text(const char* text, unsigned count, int attr) {
  if (count) ++grid.changes;
  for (unsigned i = 0; i < count; ++i) {
    put(grid.row, grid.col, static_cast<unsigned char>(text[i]), attr);
    if (++grid.col >= screen_cols) {
      grid.col = 0;
      ++grid.row;
    }
  }
}

void write_cell(unsigned char ch, int attr, unsigned count) {
  // Like the BIOS call: copies run on along the row and wrap, the cursor stays.
  if (count) ++grid.changes;
  int pos = grid.row * screen_cols + grid.col;
  for (unsigned i = 0; i < count; ++i, ++pos) put(pos / screen_cols, pos % screen_cols, ch, attr);
}

void clear_screen(int attr) {
  ++grid.changes;
  grid.border = (attr >> 4) & 0x0F;
  grid.clear_attr = attr;
  for (screen_cell& c : grid.cells) c = {' ', static_cast<unsigned char>(attr)};
}

int read_key() {
  return grid.backend ? grid.backend->read_key() : key_escape;
}

void beep() {
  if (grid.backend) grid.backend->beep();
}

void console_flush() {
  if (grid.backend) grid.backend->flush();
}

int console_key_waiting() {
  return grid.backend ? grid.backend->key_waiting() : 0;
}

void console_pace(int usec) {
  if (grid.backend) grid.backend->pace(usec);
}

void console_release() {
  if (grid.backend) grid.backend->release();
}

void console_reclaim() {
  if (grid.backend) grid.backend->reclaim();
}

void console_lend_end() {
  if (grid.backend && grid.backend->lend_end) grid.backend->lend_end();
}

void console_program_stopped() {
  if (grid.backend) grid.backend->program_stopped();
}

void console_hold(const char* text) {
  if (grid.backend) grid.backend->hold(text);
}

void console_close() {
  if (grid.backend) grid.backend->close(false);
}

void console_leave() {
  set_cursor(0, 0);
  clear_screen(0x07);
  if (grid.backend) grid.backend->close(true);
}

void console_use(const console_backend* backend) {
  grid.backend = backend;
}

console_state* console_for_writing() {
  return &grid;
}

const console_state& console_grid() {
  return grid;
}

void console_reset() {
  const console_backend* backend = grid.backend;
  unsigned changes = grid.changes;
  // Made afresh in place: a fresh record to copy from would take its size in stack pages.
  new (&grid) console_state;
  grid.backend = backend;
  // The count only ever grows: a backend tells a grid it has drawn by it.
  grid.changes = changes + 1;
}
