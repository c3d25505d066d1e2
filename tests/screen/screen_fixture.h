// Shared helpers for the screen tests: a menu ring built from labels, a scripted console that
// lets a test look at the screen while the shell waits, and screen rows as readable UTF-8.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "menu/menu_item.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "shell/shell_state.h"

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

// Cells [col, col + n) of screen row r as UTF-8, so golden rows can show the box lines.
inline std::string screen_text(int r, int col = 0, int n = screen_cols) {
  std::string out;
  for (int c = col; c < col + n; ++c) {
    char bytes[4];
    unsigned char ch = console_grid().cells[r * screen_cols + c].ch;
    out.append(bytes, utf8_encode(cp437_to_unicode(ch), bytes));
  }
  return out;
}

// A console backend driven by the test: keys, and a hook run at each read and each pause, so a
// test sees the screen as the user would while the shell waits. key_waiting reports a queued
// key only once `keys_arrive_after_paces` pauses have passed: a key typed mid-dissolve.
struct scripted_console {
  std::deque<uint16_t> keys;
  int keys_arrive_after_paces = 0;
  int reads = 0;
  int beeps = 0;
  int paces = 0;
  std::function<void()> on_read;
  std::function<void()> on_pace;
};

inline scripted_console script;

inline int scripted_read_key() {
  ++script.reads;
  if (script.on_read) script.on_read();
  if (script.keys.empty()) return 0x011B;
  int key = script.keys.front();
  script.keys.pop_front();
  return key;
}
inline void scripted_beep() {
  ++script.beeps;
}
inline void scripted_nothing() {}
inline int scripted_key_waiting() {
  return !script.keys.empty() && script.paces >= script.keys_arrive_after_paces;
}
inline void scripted_pace(int) {
  ++script.paces;
  if (script.on_pace) script.on_pace();
}

inline const console_backend scripted_backend = {
    scripted_read_key, scripted_beep,    scripted_nothing, scripted_key_waiting,
    scripted_pace,     scripted_nothing, scripted_nothing, scripted_nothing};

inline void scripted_console_start(std::vector<uint16_t> keys = {}) {
  script = {};
  script.keys.assign(keys.begin(), keys.end());
  console_reset();
  console_use(&scripted_backend);
}
