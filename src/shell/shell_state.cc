// The one instance of the shell's state, and the reset that starts every room afresh.
#include "shell/shell_state.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/exit_signal.h"
#include "screen/screen_state.h"
#include "shell/exchange_file.h"

shell_state shell;

void shell_state_reset() {
  std::free(shell.work_buffer);
  exchange_file_forget();
  trace_sink_close(&shell.trace);
  shell = shell_state{};
  screen_state_reset();
  console_reset();
  exit_signal_reset();
}
