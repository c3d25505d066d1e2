// Test helpers for the shell's own state.
#include "shell_fixture.h"

#include <gtest/gtest.h>

#include "menu/menu_file.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"
#include "test_console.h"
#include "test_dos.h"

namespace {

// Unwinds from the point of exit to capture_exit, so code after the exit call does not run.
void throw_exit(int status) {
  throw shell_exit_called{status};
}

}  // namespace

exit_capture capture_exit(const std::function<void()>& fn) {
  exit_capture result;
  set_exit_hook(throw_exit);
  testing::internal::CaptureStderr();
  try {
    fn();
  } catch (const shell_exit_called& e) {
    result.status = e.status;
  }
  // Ends the capture as well as fetching the text, so it is done on both paths, with or without an
  // exit.
  result.err = testing::internal::GetCapturedStderr();
  set_exit_hook(nullptr);
  return result;
}

void start_clean_shell() {
  shell_state_reset();
  test_dos_start();
  test_console_start();
}

int load_menu_text(const std::string& text, menu_file* out) {
  test_dos.files["/vurudoza.asc"] = text;
  test_dos.cwd = "/";
  return menu_file_load("/vurudoza.asc", out);
}

// The list is circular: the walk stops on coming back to first, which must not be null. One item
// gives just its label, two give "A|B".
std::string ring_labels(menu_item* first) {
  std::string out;
  menu_item* item = first;
  do {
    if (!out.empty()) out += '|';
    out += item->label;
    item = item->next;
  } while (item != first);
  return out;
}
