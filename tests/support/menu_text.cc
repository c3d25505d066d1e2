// Menus from text for tests.
#include "menu_text.h"

#include <cstdlib>

#include "menu/menu_file.h"
#include "shell/shell_state.h"
#include "test_console.h"
#include "test_dos.h"

void start_clean_shell() {
  shell_state_reset();
  test_dos_start();
  test_console_start();
}

menu_item* load_menu_text(const std::string& text) {
  test_dos.files["/vurudoza.asc"] = text;
  test_dos.cwd = "/";
  shell.read_buffer = static_cast<unsigned char*>(std::malloc(read_buffer_size));
  shell.read_pos = shell.read_end = 0;
  shell.end_seen = false;
  menu_item* first = load_menu("/vurudoza.asc");
  std::free(shell.read_buffer);
  shell.read_buffer = nullptr;
  return first;
}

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
