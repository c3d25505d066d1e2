// An in-memory console for tests: scripted keys, a beep counter, the grid as text rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Installs the test console with these keys queued; once they run out every read is Escape,
// so no test can hang waiting for a key.
void test_console_start(const std::vector<uint16_t>& keys = {});
void test_console_push_key(uint16_t key);
int test_console_keys_left();
int test_console_keys_read();
int test_console_beeps();
int test_console_flushes();

// Row r of the grid as its bytes (code page 437), 80 characters.
std::string test_console_row(int r);
// The character and attribute at one cell.
unsigned char test_console_char(int row, int col);
unsigned char test_console_attr(int row, int col);
