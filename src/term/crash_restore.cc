// What a crash leaves: the terminal's settings and a blank screen, written from the handler.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/exit_signal.h"
#include "term/terminal_state.h"

namespace {

void on_crash() {
  if (tty.raw) tcsetattr(tty.in_fd, TCSANOW, &tty.original);
  mouse_off_now(tty.mouse, tty.out_fd);
  if (tty.crash_len) {
    ssize_t ignored = write(tty.out_fd, tty.crash_text, tty.crash_len);
    (void)ignored;
  }
}

}  // namespace

void crash_restore_prepare() {
  // A crash cannot draw the grid, but it can leave the same blank screen as every other way out.
  std::string crash;
  put_cap(&crash, tty.caps.sgr0);
  put_cap(&crash, tty.caps.clear);
  put_cap(&crash, tty.caps.cnorm);
  tty.crash_len = std::min(crash.size(), sizeof tty.crash_text);
  std::memcpy(tty.crash_text, crash.data(), tty.crash_len);
  set_crash_restore(on_crash);
}
