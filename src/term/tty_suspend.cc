// Suspending on Ctrl+Z and resuming, a program stopped on the terminal's request, and acting on
// what the signal handlers recorded.
#include <algorithm>

#include "platform/exit_signal.h"

#include "term/caps_output.h"
#include "term/foreground.h"
#include "term/resize_and_stop.h"
#include "term/terminal_state.h"

void terminal_suspend() {
  // A login shell has nobody to give the terminal to: Ctrl+Z does nothing there. Nor does it
  // once the shell is to end.
  if (!tty.fg.suspend || tty.fg.away || pending_exit_signal()) return;
  terminal_flush_now();
  terminal_mouse_off();
  std::string s = terminal_plain_state();
  // The job-control message and the prompt go below the picture, not over it.
  put_move(&s, tty.caps, std::min(tty.grid.rows, screen_rows) - 1, 0);
  s += "\r\n";
  terminal_write(s);
  raw_leave();
  foreground_stop_job(&tty.fg);
  if (tty.fg.away) return;  // a terminating signal came while it waited in the background
  raw_enter(raw_keys);
  terminal_read_size();
  grid_invalidate(&tty.grid);
  terminal_flush_now();
}

void term_program_stopped() {
  // Ctrl+Z, or an editor stopping its group: the program had the terminal, and the whole job
  // stops with it. A program stopped for reading while another group holds the terminal waits
  // until that group is gone. Once the shell is to end the program only goes on, to be told.
  if (pending_exit_signal()) return;
  if (foreground_held(tty.fg)) {
    foreground_stop_job(&tty.fg);
  } else {
    foreground_reclaim(&tty.fg);
  }
}

// Acts on what the signal handlers recorded.
void terminal_service_events() {
  check_exit_signal();
  if (term_take_stop()) terminal_suspend();
  if (term_take_continue()) {
    // Stopped from outside: whoever ran meanwhile may have changed the modes and the screen,
    // and a shell continued in the background waits for the terminal first.
    foreground_wait_held(&tty.fg);
    check_exit_signal();
    tty.raw = false;
    tty.mouse.on = false;  // so the key wait turns reporting on again
    raw_enter(raw_keys);
    terminal_read_size();
    grid_invalidate(&tty.grid);
  }
  if (term_take_resize()) {
    terminal_read_size();
    grid_invalidate(&tty.grid);
  }
}
