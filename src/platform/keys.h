// The PC key values (scan code x 256 + character) that the shell acts on by name.
#pragma once
#include <cstdint>

constexpr uint16_t key_escape = 0x011B;
constexpr uint16_t key_enter = 0x1C0D;
constexpr uint16_t key_tab = 0x0F09;
constexpr uint16_t key_shift_tab = 0x0F00;
constexpr uint16_t key_space = 0x3920;
constexpr uint16_t key_ctrl_z = 0x2C1A;
constexpr uint16_t key_up = 0x4800;
constexpr uint16_t key_down = 0x5000;
constexpr uint16_t key_left = 0x4B00;
constexpr uint16_t key_right = 0x4D00;
constexpr uint16_t key_home = 0x4700;
constexpr uint16_t key_end = 0x4F00;
constexpr uint16_t key_f1 = 0x3B00;

// A character beyond ASCII typed at a terminal comes as its Unicode code point with this flag,
// above the 16-bit keys and apart from the mouse reports' flag.
constexpr int key_char_flag = 1 << 25;
constexpr int key_of_char(uint32_t cp) {
  return key_char_flag | static_cast<int>(cp & 0x1FFFFF);
}
