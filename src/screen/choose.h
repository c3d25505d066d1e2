// The selection loop: the highlight bar and the keys that move it.
#pragma once
#include <cstdint>

#include "menu/menu_item.h"

// Key values as read_key returns them: scan code x 256 + character.
constexpr uint16_t key_escape = 0x011B;
constexpr uint16_t key_enter = 0x1C0D;
constexpr uint16_t key_tab = 0x0F09;
constexpr uint16_t key_space = 0x3920;
constexpr uint16_t key_right = 0x4D00;
constexpr uint16_t key_down = 0x5000;
constexpr uint16_t key_shift_tab = 0x0F00;
constexpr uint16_t key_left = 0x4B00;
constexpr uint16_t key_up = 0x4800;
constexpr uint16_t key_home = 0x4700;
constexpr uint16_t key_end = 0x4F00;

// The item a letter key moves to: the first one after current, going round the ring and ending
// with current itself, whose label starts with the key's character (low byte less its top bit,
// case folded). nullptr when none does, or the key has no character.
menu_item* find_by_letter(menu_item* current, int key);

// Shows the bar (the label in highlight_attr) on the labels placed by place_items, starting on
// first, and follows the keys; a label the bar leaves goes back to normal_attr. Returns the
// chosen item (Enter), or nullptr for Escape. Beeps for a letter nothing starts with.
menu_item* choose_item(menu_item* first, int normal_attr, int highlight_attr);
