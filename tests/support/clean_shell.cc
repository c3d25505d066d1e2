// A clean shell for tests.
#include "clean_shell.h"

#include "shell/shell_state.h"
#include "test_console.h"
#include "test_dos.h"

void start_clean_shell() {
  shell_state_reset();
  test_dos_start();
  test_console_start();
}
