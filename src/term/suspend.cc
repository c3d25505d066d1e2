// Suspending on Ctrl+Z and resuming, and acting on what the signal handlers recorded.
#include <algorithm>

#include "platform/exit_signal.h"
#include "term/resize_and_stop.h"
#include "term/terminal_state.h"

void terminal_suspend() {
  terminal_flush_now();
  terminal_mouse_off();
  std::string s = terminal_plain_state();
  // The job-control message and the prompt go below the picture, not over it.
  put_move(&s, tty.caps, std::min(tty.grid.rows, screen_rows) - 1, 0);
  s += "\r\n";
  terminal_write(s);
  raw_leave();
  term_stop_self();
  raw_enter();
  terminal_read_size();
  grid_invalidate(&tty.grid);
  terminal_flush_now();
}

// Acts on what the signal handlers recorded.
void terminal_service_events() {
  check_exit_signal();
  if (term_take_stop()) terminal_suspend();
  if (term_take_continue()) {
    // Stopped from outside: whoever ran meanwhile may have changed the modes and the screen.
    tty.raw = false;
    tty.mouse.on = false;  // so the key wait turns reporting on again
    raw_enter();
    terminal_read_size();
    grid_invalidate(&tty.grid);
  }
  if (term_take_resize()) {
    terminal_read_size();
    grid_invalidate(&tty.grid);
  }
}
