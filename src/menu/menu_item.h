// One menu entry, linked with the others into a ring in file order.
#pragma once
#include <cstdint>

// Item ids are 0 to one below this: a byte, as an exit code is.
constexpr int item_id_bound = 256;

struct menu_item {
  int16_t id = 0;           // 0 quits, 1-99 chain-aware, 100-255 plain
  char* label = nullptr;    // at most 22 columns, in the item's own allocation
  char* command = nullptr;  // may be empty; in the item's own allocation
  int16_t row = 0;          // where the label was last placed on screen
  int16_t col = 0;
  menu_item* prev = nullptr;  // neighbours in the ring
  menu_item* next = nullptr;
};
