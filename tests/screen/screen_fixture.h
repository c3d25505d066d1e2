// Shared helper for the screen tests: a menu ring built from labels.
#pragma once
#include <string>
#include <vector>

#include "menu/menu_item.h"

// A ring of items in label order, ids 1, 2, ...; not copyable, the items point into it.
struct test_ring {
  std::vector<std::string> labels;
  std::vector<menu_item> items;

  explicit test_ring(std::vector<std::string> l) : labels(std::move(l)), items(labels.size()) {
    int n = static_cast<int>(items.size());
    for (int i = 0; i < n; ++i) {
      items[i].id = static_cast<int16_t>(i + 1);
      items[i].label = labels[i].data();
      items[i].next = &items[(i + 1) % n];
      items[i].prev = &items[(i + n - 1) % n];
    }
  }
  test_ring(const test_ring&) = delete;
  test_ring& operator=(const test_ring&) = delete;

  menu_item* first() { return &items[0]; }
  // Index of an item of this ring, -1 for nullptr.
  int index_of(const menu_item* item) const {
    return item ? static_cast<int>(item - &items[0]) : -1;
  }
};
