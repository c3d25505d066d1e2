// What a crash leaves: the terminal's settings and a blank screen, written from the handler.
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/exit_signal.h"

#include "platform/write_all.h"
#include "term/caps_output.h"
#include "term/terminal_state.h"

namespace {

void on_crash() {
  if (tty.fg.away) return;  // another group's terminal: nothing of ours is on it
  if (tty.raw) tcsetattr(tty.in_fd, TCSANOW, &tty.original);
  // A terminal that takes no output must not hold the way out: nothing here waits for it for
  // long, and what it cannot take is dropped.
  if (!tty.crash_text.empty())
    write_all_bounded(tty.out_fd, tty.crash_text.data(), tty.crash_text.size(), closing_write_ms);
  foreground_close(tty.fg);
}

}  // namespace

void crash_restore_prepare() {
  // Every mouse mode off first, whatever a child left on (the text is fixed once the terminal is
  // open). A crash cannot draw the grid, but it can leave the same blank screen as every other
  // way out, where the terminal blanks it in few enough bytes; else the screen stays as it is.
  std::string crash = tty.mouse.reset;
  std::string look;
  put_attr(&look, tty.caps, -1, attr_default);
  std::string blank;
  put_clear(&blank, tty.caps, tty.grid.rows, tty.grid.cols);
  if (look.size() + blank.size() < 128) look += blank;
  crash += look;
  put_cap(&crash, tty.caps.cnorm);
  tty.crash_text = std::move(crash);
  set_crash_restore(on_crash);
}
