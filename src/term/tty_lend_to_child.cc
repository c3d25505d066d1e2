// The terminal lent to a child and taken back: clicks quieted first, the menu colours and a
// visible cursor for the child, cooked modes; raw again afterwards with the screen unknown.
#include "platform/console.h"

#include "term/caps_output.h"
#include "term/foreground.h"
#include "term/resize_and_stop.h"
#include "term/terminal_state.h"

namespace {

// Turns click reports off, then reads what came meanwhile and drops the reports: the program
// the terminal goes to would read them as typing. Other bytes stay queued for the menu (a queue
// full of them leaves the rest to the program, as without a mouse). A report cut off at the end
// gets a moment for its rest, which a terminal sends in the same write.
void mouse_quiet() {
  if (!terminal_mouse_off()) return;
  int64_t until = terminal_now_us() + input_escape_wait_us;
  for (;;) {
    int cut = 0;
    do cut = input_drop_mouse(&tty.in, tty.caps.keys);
    while (input_room(tty.in) > 0 && terminal_pull(0) > 0);
    int64_t left = until - terminal_now_us();
    if (!cut || input_room(tty.in) == 0 || left <= 0 || terminal_pull(left) <= 0) return;
  }
}

}  // namespace

void term_release() {
  mouse_quiet();
  if (lend_screen_changed(tty.lend, console_grid())) terminal_flush_now();
  // The child's plain output appears in the menu colours, with a visible cursor: every child
  // of a chain is given them, whatever the one before it left.
  const console_state& c = console_grid();
  int look = caps_look(tty.caps, c.clear_attr, c.clear_attr);
  std::string s;
  put_attr(&s, tty.caps, tty.grid.attr, look);
  put_cap(&s, tty.caps.cnorm);
  terminal_write(s);
  tty.grid.attr = look;
  raw_leave();
  term_signals_ignore_stop();
}

void term_reclaim() {
  // Nothing is set or sent while a group the child left holds the terminal; a terminating
  // signal ends the wait for it, and the shell then ends without touching the terminal. The
  // stop signals stay ignored until the choice's last program is done (term_lend_end): between
  // two programs the shell does not stop for them, as it does not while one runs.
  foreground_reclaim(&tty.fg);
  term_forget_continue();  // the shell's own stop with a program, or a continue it sent itself
  if (tty.fg.away) return;
  lend_take_back(&tty.lend, tty.in_fd, tty.out_fd, console_grid());
  raw_enter(raw_between);
  terminal_read_size();
  grid_invalidate(&tty.grid);  // the child drew over our screen
}

void term_lend_end() {
  if (term_stops_ignored()) term_signals_install(tty.in_fd);
}
