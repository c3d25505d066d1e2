// The one instance of the shell's state.
#include "shell/shell_state.h"

#include <cstdlib>

shell_state shell;

void shell_state_reset() {
  std::free(shell.work_buffer);
  std::free(shell.read_buffer);
  const console_backend* backend = shell.console.backend;
  shell = shell_state{};
  shell.console.backend = backend;
}
