// Menus from text for tests.
#include "menu_text.h"

#include "menu/menu_file.h"
#include "test_dos.h"

int load_menu_text(const std::string& text, menu_file* out) {
  test_dos.files["/vurudoza.asc"] = text;
  test_dos.cwd = "/";
  return menu_file_load("/vurudoza.asc", out);
}

// Walks next until it is back at first, so first must not be null and the ring must be closed; one
// item gives its label alone.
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
