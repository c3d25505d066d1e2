// Fuzz target: the whole menu load path, from file bytes to the ring, through the in-memory DOS.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menu/menu_file.h"
#include "test_dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test_dos_start();
  test_dos.files["/m"] = std::string(reinterpret_cast<const char*>(data), size);
  menu_file menu;
  int rc = menu_file_load("/m", &menu);
  if (rc != menu_loaded && rc != menu_no_commands) std::abort();
  if (rc == menu_no_commands && (menu.first || menu.item_count)) std::abort();
  if (menu.first) {
    // The ring must be whole and within its limits; checked in full before it is released.
    int count = 0;
    menu_item* item = menu.first;
    do {
      if (item->next->prev != item || item->id < 0 || item->id > 255) std::abort();
      if (std::strlen(item->label) > menu_label_limit) std::abort();
      item = item->next;
      if (++count > menu_max_items) std::abort();
    } while (item != menu.first);
    if (count != menu.item_count) std::abort();
    if (menu.foreground < 0 || menu.foreground > menu_foreground_top) std::abort();
    if (menu.background < 0 || menu.background > menu_background_top) std::abort();
    release_menu(menu.first);
  }
  test_dos_stop();
  return 0;
}
