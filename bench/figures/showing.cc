// One showing drawn on the test console, and the bytes it would take.
#include "showing.h"

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"
#include "screen/choose.h"
#include "shell/exchange_file.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "term/caps.h"
#include "term/caps_output.h"
#include "term/glyph.h"
#include "term/grid.h"
#include "test_console.h"

namespace {

// The UTF-8 bytes of a cell's character: a code page 437 byte's glyph, or a label's own
// character (a wide one's right half is nothing, a cluster at least one byte).
size_t utf8_bytes(const screen_cell& c) {
  if (c.kind == cell_wide_right) return 0;
  if (c.kind == cell_cluster || c.kind == cell_cluster_wide) return 1;
  char buf[4];
  uint32_t cp = c.kind == cell_byte
                    ? (c.ch == 0 ? ' ' : cp437_to_unicode(static_cast<unsigned char>(c.ch)))
                    : c.ch;
  return static_cast<size_t>(utf8_encode(cp, buf));
}

bool is_blank(const screen_cell& c, int blank_attr) {
  return c.kind == cell_byte && (c.ch == ' ' || c.ch == 0) && c.attr == blank_attr;
}

}  // namespace

showing_reference showing_reference_for(const std::string& menu_path) {
  showing_reference ref;
  shell_state_reset();
  std::string menu = menu_path;
  char* argv[] = {const_cast<char*>("vurudoza"), menu.data(), nullptr};
  menu_item* first = shell_start(2, argv);
  // Escape typed ahead: the picture is drawn without pauses, and the grid is taken as the
  // menu first waits for a key.
  screen_cell shown[screen_cells];
  test_console_start({key_escape});
  test_console.on_read = [&shown] { std::memcpy(shown, console_grid().cells, sizeof shown); };
  main_loop(first);
  test_console.on_read = nullptr;
  console_use(nullptr);
  remove_exchange_file();

  term_caps caps = term_caps_ansi();
  setenv("TERM", "xterm-256color", 1);
  term_caps_load(&caps);
  int blank_attr = shell.normal_attr;
  std::string fixed;
  put_attr(&fixed, caps, -1, blank_attr);
  put_cap(&fixed, caps.clear);
  ref.minimal = fixed.size();
  int attr = blank_attr;
  for (int row = 0; row < screen_rows; ++row) {
    bool in_run = false;
    for (int col = 0; col < screen_cols; ++col) {
      const screen_cell& c = shown[row * screen_cols + col];
      if (is_blank(c, blank_attr)) {
        in_run = false;
        continue;
      }
      std::string seq;
      if (!in_run) {
        put_move(&seq, caps, row, col);
        ++ref.runs;
      }
      put_attr(&seq, caps, attr, c.attr);
      attr = c.attr;
      in_run = true;
      ref.glyph_bytes += utf8_bytes(c);
      ref.minimal += seq.size() + utf8_bytes(c);
    }
  }

  console_state con;
  std::memcpy(con.cells, shown, sizeof shown);
  con.clear_attr = blank_attr;
  con.border = (blank_attr >> 4) & 0x0F;
  term_grid grid;
  std::string out;
  grid_render(&grid, con, caps, glyph_utf8, &out);
  ref.full_repaint = out.size();
  shell_state_reset();
  return ref;
}
