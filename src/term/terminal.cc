// The terminal backend: taking the terminal over on a pair of descriptors, the output of a
// flush, and giving the terminal back on every way out. Reading keys, raw mode, suspending,
// lending the terminal to children and the crash path each have a file of their own.
#include "term/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "platform/exit_signal.h"
#include "platform/write_all.h"
#include "term/caps_output.h"
#include "term/codeset.h"
#include "term/resize_and_stop.h"
#include "term/terminal_state.h"

terminal_state tty;

namespace {

// The record started afresh where it is: a temporary of it would take a dozen pages of stack,
// which stay in the process's memory for good.
void terminal_state_reset() {
  tty.~terminal_state();
  new (&tty) terminal_state;
}

}  // namespace

int64_t terminal_now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void terminal_write(const std::string& s) {
  // Another live group holds the terminal: what it shows is not ours to write over.
  if (tty.fg.away) return;
  // A terminal that is gone can show nothing more: the failure is not the caller's to handle.
  if (!tty.closing) {
    write_all(tty.out_fd, s.data(), s.size());
    return;
  }
  // Giving the terminal back must end even when it takes no output (a stalled emulator, a line
  // that is not hung up): a write gives up once the terminal stalls, and then so does the rest.
  if (tty.stuck) return;
  if (write_all_bounded(tty.out_fd, s.data(), s.size(), closing_write_ms) != 0 &&
      errno == ETIMEDOUT)
    tty.stuck = true;
}

void terminal_read_size() {
  winsize ws = {};
  bool known = ioctl(tty.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
  tty.grid.rows = known ? ws.ws_row : screen_rows;
  tty.grid.cols = known ? ws.ws_col : screen_cols;
}

void terminal_flush_now(const char* extra) {
  if (!tty.open) return;
  tty.out.clear();
  lend_put_drawing(&tty.lend, &tty.out);
  // A wait for a key flushes first, most often with nothing new: that costs no diff.
  if (!grid_shows(tty.grid, console_grid()))
    grid_render(&tty.grid, console_grid(), tty.caps, tty.mode, &tty.out);
  tty.out += extra;
  if (!tty.out.empty()) terminal_write(tty.out);
}

// Colours off, cursor visible: how the terminal looks to whoever comes after us.
std::string terminal_plain_state() {
  std::string s;
  put_attr(&s, tty.caps, -1, attr_default);
  put_cap(&s, tty.caps.cnorm);
  return s;
}

// Click reports off: only the selection loop's wait takes them. always: also when we did not
// turn them on (a child may have). Returns 1 when they were on.
int terminal_mouse_off(bool always) {
  std::string s;
  int was = mouse_put_off(&tty.mouse, &s, always);
  if (!s.empty()) terminal_write(s);
  return was;
}

namespace {

// The way out leaves the whole terminal blank in its own colours, the cursor home: the menu's
// colours end with the shell. A child's screen is left first, so the blank lands on ours.
void blank_screen() {
  std::string s;
  lend_put_drawing(&tty.lend, &s);
  put_attr(&s, tty.caps, tty.grid.attr, attr_default);
  put_clear(&s, tty.caps, tty.grid.rows, tty.grid.cols);
  terminal_write(s);
  grid_invalidate(&tty.grid);
  tty.grid.attr = attr_default;
}

const console_backend terminal_backend = {
    .read_key = term_read_key,
    .beep = term_beep,
    .flush = term_flush,
    .key_waiting = term_key_waiting,
    .pace = term_pace,
    .release = term_release,
    .reclaim = term_reclaim,
    .lend_end = term_lend_end,
    .close = term_close,
    .program_stopped = term_program_stopped,
    .hold = term_hold,
};

// Bytes typed before the take-over, still queued on the terminal.
size_t typed_ahead(int fd) {
  int ahead = 0;
  return ioctl(fd, FIONREAD, &ahead) == 0 && ahead > 0 ? static_cast<size_t>(ahead) : 0;
}

}  // namespace

void term_close(bool blank) {
  if (!tty.open) return;
  tty.closing = true;
  terminal_mouse_off(true);
  if (blank) blank_screen();
  // What undoes a child's modes repaints nothing, but leaving the alternate screen also puts
  // the cursor back where that screen was entered: it stays where the child left it, so what
  // follows (a fatal message) comes after the child's words, not over them.
  std::string s, undo;
  lend_put_drawing(&tty.lend, &undo);
  if (!undo.empty()) {
    put_cap(&s, tty.caps.sc);
    s += undo;
    put_cap(&s, tty.caps.rc);
  }
  s += terminal_plain_state();
  terminal_write(s);
  if (!tty.fg.away) raw_leave();
  foreground_close(tty.fg);
  term_signals_restore();
  set_crash_restore(nullptr);
  tty.open = false;
  if (console_grid().backend == &terminal_backend) console_use(nullptr);
}

int terminal_open_fds(int in_fd, int out_fd, std::string* error) {
  if (tty.open) return 0;
  // Reading the settings is the test for a terminal (isatty asks the same of the driver), so
  // the modes to give back are read once.
  termios original{};
  if (tcgetattr(in_fd, &original) != 0) {
    *error = "standard input is not a terminal";
    return -1;
  }
  if (!isatty(out_fd)) {
    *error = "standard output is not a terminal";
    return -1;
  }
  terminal_state_reset();
  term_signals_reset();
  tty.in_fd = in_fd;
  tty.out_fd = out_fd;
  tty.original = original;
  tty.out.reserve(4096);  // a whole showing fits: one allocation, not one per doubling
  // An unknown TERM gets the built-in description; one that cannot place the cursor could show
  // no grid, only escape sequences as text, and a printing terminal nothing it could redraw:
  // both are refused before anything is sent.
  int loaded = term_caps_load(&tty.caps);
  if (loaded == caps_no_cursor || loaded == caps_hardcopy) {
    *error = std::string("the terminal (TERM=") + getenv("TERM") +
             (loaded == caps_hardcopy ? ") is a printing terminal" : ") cannot place the cursor");
    return -1;
  }
  if (loaded != 0) term_caps_set_ansi(&tty.caps);
  bool utf8 = codeset_is_utf8();
  tty.mode = glyph_mode_for(utf8, tty.caps);
  // A terminal in another codeset is sent, and types, its own characters.
  tty.caps.keys.codeset_bytes = !utf8;
  if (!utf8) codeset_read_high(tty.caps.keys.codeset_high);
  tty.grid.codeset_high = utf8 ? nullptr : tty.caps.keys.codeset_high;
  lend_open(&tty.lend, in_fd, out_fd, tty.caps);
  foreground_open(&tty.fg, in_fd, !term_starter_ignores_stop());
  mouse_open(
      &tty.mouse,
      mouse_supported(std::getenv("TERM"), tty.caps.mouse, std::getenv("STY"), std::getenv("TMUX")),
      mouse_reset_for(tty.caps));
  // What can run out of memory is done before raw mode: from raw mode on, until the console is
  // the terminal's (when every way out gives the terminal back), nothing allocates.
  crash_restore_prepare();
  if (raw_enter(raw_keys) != 0) {
    set_crash_restore(nullptr);
    *error = std::string("cannot set the terminal modes: ") + std::strerror(errno);
    foreground_close(tty.fg);
    return -1;
  }
  term_signals_install(in_fd);
  terminal_read_size();
  // The cooked terminal turned carriage returns into line feeds unless told otherwise.
  bool lf_is_cr = (original.c_iflag & ICRNL) && !(original.c_iflag & INLCR);
  input_reset(&tty.in, typed_ahead(in_fd), lf_is_cr);
  tty.open = true;
  console_use(&terminal_backend);
  if (!tty.caps.enacs.empty()) {
    std::string s;
    put_cap(&s, tty.caps.enacs);
    terminal_write(s);
  }
  return 0;
}

void terminal_allow_suspend(bool allowed) {
  // A starter that ignores the stop (a kiosk script's trap "" TSTP) would go on holding the
  // terminal while the shell stopped alone, and no key could bring it back: as in a login
  // shell, Ctrl+Z does nothing.
  tty.fg.suspend = allowed && !term_starter_ignores_stop();
}

void terminal_use_mouse(bool wanted) {
  if (!wanted) terminal_mouse_off();
  tty.mouse.wanted = wanted;
}
