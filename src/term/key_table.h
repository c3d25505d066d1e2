// The PC key values of the named keys, and the table of the byte sequences a terminal sends
// for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fixed_text.h"

// Named keys; the PC value of each is in key_value.
enum named_key : uint8_t {
  kb_none,
  kb_up,
  kb_down,
  kb_left,
  kb_right,
  kb_home,
  kb_end,
  kb_page_up,
  kb_page_down,
  kb_insert,
  kb_delete,
  kb_f1,
  kb_f2,
  kb_f3,
  kb_f4,
  kb_f5,
  kb_f6,
  kb_f7,
  kb_f8,
  kb_f9,
  kb_f10,
  kb_f11,
  kb_f12,
  kb_back_tab,
  kb_enter,
  kb_backspace,
  kb_pad_0,
  kb_pad_1,
  kb_pad_2,
  kb_pad_3,
  kb_pad_4,
  kb_pad_5,
  kb_pad_6,
  kb_pad_7,
  kb_pad_8,
  kb_pad_9,
  kb_pad_dot,
  kb_pad_plus,
  kb_pad_minus,
  kb_pad_star,
  kb_pad_slash,
  kb_count
};

// Modifier held with a named key, as xterm numbers it less one: 1 shift, 2 alt, 4 ctrl.
enum key_modifier { mod_none = 0, mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

// The PC value of a named key with modifiers, or 0 when the PC has no such key.
uint16_t key_value(named_key key, int modifiers = mod_none);

// Longer key strings than this are no key of any terminal in use, and are not kept.
constexpr size_t key_row_max = 15;
// The built-in rows and every key string terminfo names (29) fit, with room to spare.
constexpr int key_table_max = 72;

// One row of the table: the bytes a terminal sends and the key they mean.
struct key_row {
  fixed_text<key_row_max> bytes;  // what the terminal sends, never more than a row holds
  named_key key = kb_none;
};

// Sequences to recognise; a terminal adds its terminfo strings to the built-in rows. A plain
// value with no allocation behind it.
struct key_table {
  key_row rows[key_table_max];
  int count = 0;
  // How bytes above 0x7F come. Always as UTF-8 first, one character key (key_of_char) per
  // character; with codeset_bytes (a locale that is not UTF-8) a byte that begins no UTF-8
  // character is the character codeset_high[byte - 0x80] of the locale's codeset (0: none, the
  // byte is dropped), where otherwise it is dropped.
  bool codeset_bytes = false;
  uint32_t codeset_high[128] = {};
};

// The fixed sequences of common terminals (xterm and VT220 in both cursor modes, rxvt, the
// Linux console), enough for a terminal that terminfo does not know.
const key_table& key_table_builtin();
// Adds a row unless the bytes are empty, already known, a single plain byte, longer than
// key_row_max (never cut: a cut string is another key's), hold a 0 byte, or the table is full.
void key_table_add(key_table* table, const std::string& bytes, named_key key);
// The longest row at the start of bytes[0..n): 1 found (its key in *key, its length in *used),
// 0 none, -1 the bytes are the beginning of a row.
int key_table_match(const key_table& table, const unsigned char* bytes, size_t n, named_key* key,
                    size_t* used);
