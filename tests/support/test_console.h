// An in-memory console for tests and benchmarks: scripted keys, hooks at each read and each
// pause so a caller sees the screen as the user would while the shell waits, counters of what
// was asked, and the grid as text rows. Tests fill `test_console` after test_console_start().
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct test_console_state {
  std::deque<int> keys;             // still to be read (mouse values too); then all read Escape
  int keys_arrive_after_paces = 0;  // key_waiting sees a queued key only after this many pauses
  std::function<void()> on_read;    // run at each read_key, before the key is taken
  std::function<void()> on_pace;    // run at each pause of the drawing
  std::function<void()> on_close;   // run as the terminal is given back
  int keys_read = 0;
  int beeps = 0;
  int paces = 0;
  std::vector<std::string> holds;  // the texts held over a child's screen, each taking a key
};

extern test_console_state test_console;

// Installs the test console on a blank grid with these keys queued and the counters at 0.
// Running out of keys reads Escape, so no test can hang waiting for a key.
void test_console_start(const std::vector<int>& keys = {});

// Row r of the grid as its bytes (code page 437), 80 characters.
std::string test_console_row(int r);
// Cells [col, col + n) of row r as UTF-8, so expected rows can show the box lines as drawn.
std::string test_console_text(int r, int col = 0, int n = 80);
// The attribute at one cell.
unsigned char test_console_attr(int row, int col);
