// In-memory console backend: records what the shell asked of the keyboard and the bell.
#include "test_console.h"

#include <deque>

#include "platform/console.h"

namespace {

struct test_console_record {
  std::deque<uint16_t> keys;
  int keys_read = 0;
  int beeps = 0;
  int flushes = 0;
};

test_console_record record;

int test_read_key() {
  ++record.keys_read;
  if (record.keys.empty()) return 0x011B;
  uint16_t key = record.keys.front();
  record.keys.pop_front();
  return key;
}

void test_beep() {
  ++record.beeps;
}
void test_flush() {
  ++record.flushes;
}
int test_key_waiting() {
  return record.keys.empty() ? 0 : 1;
}
void test_nothing() {}
void test_pace(int) {}

const console_backend test_backend = {test_read_key, test_beep,    test_flush,   test_key_waiting,
                                      test_pace,     test_nothing, test_nothing, test_nothing};

}  // namespace

void test_console_start(const std::vector<uint16_t>& keys) {
  record = {};
  record.keys.assign(keys.begin(), keys.end());
  console_reset();
  console_use(&test_backend);
}

void test_console_push_key(uint16_t key) {
  record.keys.push_back(key);
}
int test_console_keys_left() {
  return static_cast<int>(record.keys.size());
}
int test_console_keys_read() {
  return record.keys_read;
}
int test_console_beeps() {
  return record.beeps;
}
int test_console_flushes() {
  return record.flushes;
}

std::string test_console_row(int r) {
  std::string row;
  for (int c = 0; c < screen_cols; ++c) row += static_cast<char>(test_console_char(r, c));
  return row;
}

unsigned char test_console_char(int row, int col) {
  return console_grid().cells[row * screen_cols + col].ch;
}

unsigned char test_console_attr(int row, int col) {
  return console_grid().cells[row * screen_cols + col].attr;
}
