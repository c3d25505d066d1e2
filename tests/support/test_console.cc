// In-memory console backend: scripted keys, and a record of what the shell asked of it.
#include "test_console.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"

// Stands in for a real console: test_console_start loads the scripted keys and installs the
// backend table, whose functions then take keys from this shared state and record calls in it. The
// screen helpers read the console's own grid instead. Starting replaces the whole state, so hooks
// and keys_arrive_after_paces must be set afterwards.
test_console_state test_console;

namespace {

int test_read_key() {
  ++test_console.keys_read;
  // Runs before the queue is checked, so the hook can add the key that this same call returns.
  if (test_console.on_read) test_console.on_read();
  if (test_console.keys.empty()) return key_escape;
  int key = test_console.keys.front();
  test_console.keys.pop_front();
  return key;
}

void test_beep() {
  ++test_console.beeps;
}
int test_key_waiting() {
  // With keys_arrive_after_paces at 3, a queued key is hidden after two paces and reported after
  // the third; test_read_key does not wait for this.
  return !test_console.keys.empty() && test_console.paces >= test_console.keys_arrive_after_paces;
}
void test_pace(int) {
  ++test_console.paces;
  if (test_console.on_pace) test_console.on_pace();
}
void test_nothing() {}
void test_hold(const char* text) {
  test_console.holds.push_back(text);
  // A hold uses up one scripted key, so the script must include it.
  test_read_key();
}
void test_close(bool) {
  if (test_console.on_close) test_console.on_close();
}

const console_backend test_backend = {
    .read_key = test_read_key,
    .beep = test_beep,
    .flush = test_nothing,
    .key_waiting = test_key_waiting,
    .pace = test_pace,
    .release = test_nothing,
    .reclaim = test_nothing,
    .lend_end = test_nothing,
    .close = test_close,
    .program_stopped = test_nothing,
    .hold = test_hold,
};

unsigned char test_console_char(int row, int col) {
  return console_grid().cells[row * screen_cols + col].ch;
}

}  // namespace

void test_console_start(const std::vector<int>& keys) {
  test_console = {};
  test_console.keys.assign(keys.begin(), keys.end());
  console_reset();
  console_use(&test_backend);
}

std::string test_console_row(int r) {
  std::string row;
  for (int c = 0; c < screen_cols; ++c) row += static_cast<char>(test_console_char(r, c));
  return row;
}

std::string test_console_text(int r, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) {
    char bytes[4];
    // The result can have more than n bytes: CP437 0xC4 becomes U+2500, three bytes in UTF-8.
    out.append(bytes, utf8_encode(cp437_to_unicode(test_console_char(r, c)), bytes));
  }
  return out;
}

unsigned char test_console_attr(int row, int col) {
  return console_grid().cells[row * screen_cols + col].attr;
}
