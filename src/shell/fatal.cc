// Fatal exits and the removal of the exchange file that every exit performs.
#include "shell/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/write_all.h"
#include "shell/ending_signals.h"
#include "shell/shell_state.h"

namespace {

constexpr int fatal_write_ms = 1000;

}  // namespace

void remove_exchange_file() {
  if (shell.exchange_path.empty() || !shell.exchange_created) return;
  dos_delete(shell.exchange_path.c_str());
  shell.exchange_created = false;
  note_exchange_path("");
}

void fatal_exit(const char* message) {
  fatal_exit2(message, "");
}

void fatal_exit2(const char* message, const char* more) {
  // The terminal goes back to how it was found before the message, so the message is readable;
  // the screen itself is left as it is.
  console_close();
  // Bounded, like every way out: a terminal that takes no output must not keep the shell.
  write_all_bounded(2, message, std::strlen(message), fatal_write_ms);
  write_all_bounded(2, more, std::strlen(more), fatal_write_ms);
  remove_exchange_file();
  std::fflush(stdout);
  _exit(1);
}
