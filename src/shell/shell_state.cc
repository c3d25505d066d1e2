// The one instance of the shell's state.
#include "shell/shell_state.h"

#include <cstdlib>

#include "screen/screen_state.h"
#include "shell/ending_signals.h"

shell_state shell;

void shell_state_reset() {
  std::free(shell.work_buffer);
  shell = shell_state{};
  screen_state_reset();
  note_exchange_path("");
}
