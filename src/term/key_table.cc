// The named keys' PC values and the key table: the built-in rows, built by the compiler, and
// those a terminal adds.
#include "term/key_table.h"

#include <cstring>
#include <string_view>

namespace {

// PC values of the named keys: plain, with Shift, with Alt, with Ctrl (enhanced keyboard).
struct key_values {
  uint16_t plain, shift, alt, ctrl;
};

constexpr key_values values[kb_count] = {
    {0, 0, 0, 0},
    {0x4800, 0x4800, 0x9800, 0x8D00},  // up
    {0x5000, 0x5000, 0xA000, 0x9100},  // down
    {0x4B00, 0x4B00, 0x9B00, 0x7300},  // left
    {0x4D00, 0x4D00, 0x9D00, 0x7400},  // right
    {0x4700, 0x4700, 0x9700, 0x7700},  // home
    {0x4F00, 0x4F00, 0x9F00, 0x7500},  // end
    {0x4900, 0x4900, 0x9900, 0x8400},  // page up
    {0x5100, 0x5100, 0xA100, 0x7600},  // page down
    {0x5200, 0x5200, 0xA200, 0x9200},  // insert
    {0x5300, 0x5300, 0xA300, 0x9300},  // delete
    {0x3B00, 0x5400, 0x6800, 0x5E00},  // F1
    {0x3C00, 0x5500, 0x6900, 0x5F00},
    {0x3D00, 0x5600, 0x6A00, 0x6000},
    {0x3E00, 0x5700, 0x6B00, 0x6100},
    {0x3F00, 0x5800, 0x6C00, 0x6200},
    {0x4000, 0x5900, 0x6D00, 0x6300},
    {0x4100, 0x5A00, 0x6E00, 0x6400},
    {0x4200, 0x5B00, 0x6F00, 0x6500},
    {0x4300, 0x5C00, 0x7000, 0x6600},
    {0x4400, 0x5D00, 0x7100, 0x6700},  // F10
    {0x8500, 0x8700, 0x8B00, 0x8900},  // F11
    {0x8600, 0x8800, 0x8C00, 0x8A00},  // F12
    {0x0F00, 0x0F00, 0xA500, 0x9400},  // Shift+Tab
    {0x1C0D, 0x1C0D, 0xA600, 0x1C0A},  // Enter
    {0x0E08, 0x0E08, 0x0E00, 0x0E7F},  // Backspace
    {0x5230, 0x5230, 0, 0x9200},       // keypad 0 ... 9
    {0x4F31, 0x4F31, 0, 0x7500},
    {0x5032, 0x5032, 0, 0x9100},
    {0x5133, 0x5133, 0, 0x7600},
    {0x4B34, 0x4B34, 0, 0x7300},
    {0x4C35, 0x4C35, 0, 0x8F00},
    {0x4D36, 0x4D36, 0, 0x7400},
    {0x4737, 0x4737, 0, 0x7700},
    {0x4838, 0x4838, 0, 0x8D00},
    {0x4939, 0x4939, 0, 0x8400},
    {0x532E, 0x532E, 0, 0x9300},  // keypad .
    {0x4E2B, 0x4E2B, 0, 0x9000},  // keypad +
    {0x4A2D, 0x4A2D, 0, 0x8E00},  // keypad -
    {0x372A, 0x372A, 0, 0x9600},  // keypad *
    {0x352F, 0x352F, 0, 0x9500},  // keypad /
};

// Adds a row unless the bytes are too short or too long, hold a 0 byte, are already there, or
// the table is full: a row holds the whole string or none of it.
constexpr void add_row(key_table* table, std::string_view bytes, named_key key) {
  // Single bytes (Backspace as DEL or ^H) are decoded directly.
  if (bytes.size() < 2 || bytes.size() > key_row_max || table->count == key_table_max) return;
  if (bytes.find('\0') != std::string_view::npos) return;
  for (int i = 0; i < table->count; ++i)
    if (bytes == table->rows[i].bytes.view()) return;
  key_row& r = table->rows[table->count++];
  r.bytes.assign(bytes);
  r.key = key;
}

// Built by the compiler, so the table is read-only data every session shares.
constexpr key_table make_builtin() {
  key_table t;
  // Application cursor and keypad mode (SS3), as terminfo's kcuu1 and friends usually say.
  constexpr std::string_view ss3 = "ABCDHFPQRSMjklmnopqrstuvwxy";
  constexpr named_key ss3_keys[] = {
      kb_up,        kb_down,    kb_right,     kb_left,  kb_home,     kb_end,      kb_f1,
      kb_f2,        kb_f3,      kb_f4,        kb_enter, kb_pad_star, kb_pad_plus, kb_pad_dot,
      kb_pad_minus, kb_pad_dot, kb_pad_slash, kb_pad_0, kb_pad_1,    kb_pad_2,    kb_pad_3,
      kb_pad_4,     kb_pad_5,   kb_pad_6,     kb_pad_7, kb_pad_8,    kb_pad_9};
  for (size_t i = 0; i < ss3.size(); ++i) {
    const char row[] = {'\x1b', 'O', ss3[i]};
    add_row(&t, std::string_view(row, sizeof row), ss3_keys[i]);
  }
  // The Linux console's F1-F5.
  for (int i = 0; i < 5; ++i) {
    const char row[] = {'\x1b', '[', '[', static_cast<char>('A' + i)};
    add_row(&t, std::string_view(row, sizeof row), static_cast<named_key>(kb_f1 + i));
  }
  // rxvt's Shift+arrows; its other modified keys come through the CSI decoder.
  add_row(&t, "\x1b[a", kb_up);
  add_row(&t, "\x1b[b", kb_down);
  add_row(&t, "\x1b[c", kb_right);
  add_row(&t, "\x1b[d", kb_left);
  return t;
}

constexpr key_table builtin = make_builtin();

}  // namespace

int key_table_match(const key_table& t, const unsigned char* bytes, size_t n, named_key* key,
                    size_t* used) {
  size_t best = 0;
  bool prefix = false;
  for (int i = 0; i < t.count; ++i) {
    const key_row& r = t.rows[i];
    size_t length = r.bytes.size();
    if (length > best && n >= length && std::memcmp(bytes, r.bytes.c_str(), length) == 0) {
      best = length;
      *key = r.key;
    } else if (n < length && std::memcmp(bytes, r.bytes.c_str(), n) == 0) {
      prefix = true;
    }
  }
  if (best) *used = best;
  return best ? 1 : prefix ? -1 : 0;
}

uint16_t key_value(named_key key, int modifiers) {
  if (key <= kb_none || key >= kb_count) return 0;
  const key_values& v = values[key];
  if (modifiers & mod_ctrl) return v.ctrl;
  if (modifiers & mod_alt) return v.alt;
  if (modifiers & mod_shift) return v.shift;
  return v.plain;
}

const key_table& key_table_builtin() {
  return builtin;
}

void key_table_add(key_table* table, const std::string& bytes, named_key key) {
  add_row(table, bytes, key);
}
