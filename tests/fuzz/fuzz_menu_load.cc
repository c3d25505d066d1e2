// Fuzz target: the whole menu load path, from file bytes to the ring, through the in-memory DOS.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menu/menu_file.h"
#include "shell/shell_state.h"
#include "test_dos.h"

namespace {

// Put before every input: a menu without items is a fatal exit, which would end the fuzzer, so
// every file starts with one item line and the input's bytes follow it. No byte of the input
// can change how that first line reads, so every path through the rest is still reached.
constexpr char first_item[] = "1 First first\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  shell_state_reset();
  test_dos_start();
  test_dos.files["/m"] = first_item + std::string(reinterpret_cast<const char*>(data), size);
  shell.read_buffer = static_cast<unsigned char*>(std::malloc(read_buffer_size));
  menu_item* first = load_menu("/m");
  // The ring must be whole and within its limits; checked in full before it is released.
  int count = 0;
  menu_item* item = first;
  do {
    if (item->next->prev != item || item->id < 0 || item->id > 255) std::abort();
    if (std::strlen(item->label) > menu_label_limit) std::abort();
    item = item->next;
    if (++count > menu_max_items) std::abort();
  } while (item != first);
  if (count != shell.item_count) std::abort();
  release_menu(first);
  shell_state_reset();
  test_dos_stop();
  return 0;
}
