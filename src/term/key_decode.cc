// Key decoding: a table of terminal sequences, xterm's modified keys, control bytes, US scan
// codes for typed characters, UTF-8 input folded into code page 437, and mouse reports.
#include "term/key_decode.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/keys.h"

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

// US scan codes of the printable ASCII characters 0x20-0x7E, shifted or not.
constexpr uint8_t scan_codes[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

// Control bytes 0x00-0x1F: Ctrl with the key that makes them (Ctrl+@ is Ctrl+2, 0x0300).
constexpr uint16_t control_values[32] = {
    0x0300, 0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207, 0x0E08, 0x0F09, 0x240A,
    0x250B, 0x260C, 0x1C0D, 0x310E, 0x180F, 0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615,
    0x2F16, 0x1117, 0x2D18, 0x1519, 0x2C1A, 0x011B, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F};

// The xterm/VT220 "CSI n ~" numbers.
struct tilde_key {
  int number;
  named_key key;
};
constexpr tilde_key tilde_keys[] = {
    {1, kb_home},      {2, kb_insert}, {3, kb_delete}, {4, kb_end},  {5, kb_page_up},
    {6, kb_page_down}, {7, kb_home},   {8, kb_end},    {11, kb_f1},  {12, kb_f2},
    {13, kb_f3},       {14, kb_f4},    {15, kb_f5},    {17, kb_f6},  {18, kb_f7},
    {19, kb_f8},       {20, kb_f9},    {21, kb_f10},   {23, kb_f11}, {24, kb_f12}};

// Letters after CSI (with an optional "1;m" modifier) or SS3.
struct final_key {
  char final;
  named_key key;
};
constexpr final_key final_keys[] = {
    {'A', kb_up}, {'B', kb_down}, {'C', kb_right}, {'D', kb_left}, {'H', kb_home},    {'F', kb_end},
    {'P', kb_f1}, {'Q', kb_f2},   {'R', kb_f3},    {'S', kb_f4},   {'Z', kb_back_tab}};

constexpr size_t max_sequence = 128;  // a longer "sequence" is noise, dropped in pieces

// Adds a row unless the bytes are too short or too long, already there, or the table is full.
constexpr void add_row(key_table* table, std::string_view bytes, named_key key) {
  // Single bytes (Backspace as DEL or ^H) are decoded directly.
  if (bytes.size() < 2 || bytes.size() > key_row_max || table->count == key_table_max) return;
  for (int i = 0; i < table->count; ++i)
    if (bytes == std::string_view(table->rows[i].bytes, table->rows[i].length)) return;
  key_row& r = table->rows[table->count++];
  for (size_t i = 0; i < bytes.size(); ++i) r.bytes[i] = bytes[i];
  r.bytes[bytes.size()] = 0;
  r.length = static_cast<unsigned char>(bytes.size());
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

// Longest table row at the start of bytes: 1 found, 0 none, -1 the bytes are a row's prefix.
int match_table(const key_table& t, const unsigned char* bytes, size_t n, named_key* key,
                size_t* used) {
  size_t best = 0;
  bool prefix = false;
  for (int i = 0; i < t.count; ++i) {
    const key_row& r = t.rows[i];
    if (r.length > best && n >= r.length && std::memcmp(bytes, r.bytes, r.length) == 0) {
      best = r.length;
      *key = r.key;
    } else if (n < r.length && std::memcmp(bytes, r.bytes, n) == 0) {
      prefix = true;
    }
  }
  if (best) *used = best;
  return best ? 1 : prefix ? -1 : 0;
}

int found(int value, size_t length, int* key, size_t* used) {
  *used = length;
  if (value == 0) return decode_swallowed;
  *key = value;
  return decode_ok;
}

int letter_key(unsigned char final, int mods, size_t length, int* key, size_t* used) {
  for (const final_key& f : final_keys)
    if (f.final == final) return found(key_value(f.key, mods), length, key, used);
  return found(0, length, key, used);
}

// xterm numbers modifiers 2 (Shift) to 8 (Shift+Alt+Ctrl); 0 or 1 means none.
int modifiers_from(int number) {
  return number >= 2 && number <= 8 ? number - 1 : -1;
}

// "ESC [ p1 ; p2 final". xterm and VT220 end with '~' or a letter; rxvt ends its Shift, Ctrl
// and Ctrl+Shift forms with '$', '^' and '@'.
int decode_csi(const unsigned char* b, size_t n, bool timed_out, int* key, size_t* used) {
  int params[2] = {-1, -1};
  int k = 0;
  bool odd = false;  // private markers, intermediates or extra numbers: no key of ours
  size_t i = 2;
  for (; i < n && i < max_sequence; ++i) {
    unsigned char c = b[i];
    if (c >= '0' && c <= '9') {
      if (k < 2) params[k] = std::min((params[k] < 0 ? 0 : params[k]) * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      if (++k > 1) odd = true;
    } else if (c == '$' && i > 2 && b[i - 1] >= '0' && b[i - 1] <= '9') {
      break;
    } else if (c >= 0x20 && c <= 0x3F) {
      odd = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return found(0, i, key, used);  // a control byte cuts the sequence: drop what came before
    }
  }
  if (i >= max_sequence) return found(0, i, key, used);
  if (i >= n) return timed_out ? found(0, n, key, used) : decode_need_more;
  size_t length = i + 1;
  unsigned char final = b[i];
  int mods = k == 1 ? modifiers_from(params[1]) : 0;
  if (odd || mods < 0) return found(0, length, key, used);
  if (final == '$') mods |= mod_shift;
  if (final == '^') mods |= mod_ctrl;
  if (final == '@') mods |= mod_ctrl | mod_shift;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    for (const tilde_key& t : tilde_keys)
      if (t.number == params[0]) return found(key_value(t.key, mods), length, key, used);
    return found(0, length, key, used);
  }
  if (params[0] > 1) return found(0, length, key, used);
  return letter_key(final, mods, length, key, used);
}

// "ESC O final", or with a modifier number first ("ESC O 5 A", old xterm).
int decode_ss3(const unsigned char* b, size_t n, bool timed_out, int* key, size_t* used) {
  size_t i = 2;
  int number = 0;
  while (i < n && i < 4 && b[i] >= '0' && b[i] <= '9') number = number * 10 + (b[i++] - '0');
  if (i >= n) return timed_out ? found(0, n, key, used) : decode_need_more;
  if (b[i] < 0x40 || b[i] > 0x7E) return found(0, i, key, used);
  int mods = i > 2 ? modifiers_from(number) : 0;
  if (mods < 0) return found(0, i + 1, key, used);
  return letter_key(b[i], mods, i + 1, key, used);
}

int swallowed(size_t length, size_t* used) {
  *used = length;
  return decode_swallowed;
}

// The button a report's code names: its low two bits, plus 64 for the wheel. 32 (a drag) and
// 128 (the extra buttons) make it another button; Shift, Alt and Ctrl (4, 8, 16) are dropped.
mouse_button report_button(int code) {
  if (code < 0 || (code & (32 | 128))) return mouse_other;
  int low = code & 3;
  if (code & 64) return low == 0 ? mouse_wheel_up : low == 1 ? mouse_wheel_down : mouse_other;
  constexpr mouse_button plain[] = {mouse_left, mouse_middle, mouse_right, mouse_unnamed};
  return plain[low];
}

int report(const mouse_report& m, size_t length, mouse_report* mouse, size_t* used) {
  if (!mouse) return swallowed(length, used);
  *used = length;
  *mouse = m;
  return decode_mouse;
}

// "ESC [ < code ; column ; row" then M (pressed) or m (let go), column and row from 1.
int decode_sgr_mouse(const unsigned char* b, size_t n, bool timed_out, mouse_report* mouse,
                     size_t* used) {
  int params[3] = {0, 0, 0};
  int k = 0;
  bool digits = false;  // the current number has a digit
  bool odd = false;     // an empty or extra number, or a byte no report has: swallowed
  size_t i = 3;
  for (; i < n && i < max_sequence; ++i) {
    unsigned char c = b[i];
    if (c >= '0' && c <= '9') {
      if (k < 3) params[k] = std::min(params[k] * 10 + (c - '0'), 9999);
      digits = true;
    } else if (c == ';') {
      odd = odd || !digits || ++k > 2;
      digits = false;
    } else if (c >= 0x20 && c <= 0x3F) {
      odd = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return swallowed(i, used);  // a control byte cuts the report: drop what came before
    }
  }
  if (i >= max_sequence) return swallowed(i, used);
  if (i >= n) return timed_out ? swallowed(n, used) : decode_need_more;
  unsigned char final = b[i];
  if (odd || k != 2 || !digits || (final != 'M' && final != 'm') || params[1] < 1 || params[2] < 1)
    return swallowed(i + 1, used);
  mouse_report m;
  m.button = report_button(params[0]);
  if (m.button == mouse_unnamed) m.button = mouse_other;  // this form names every button
  m.release = final == 'm';
  m.col = params[1] - 1;
  m.row = params[2] - 1;
  return report(m, i + 1, mouse, used);
}

// "ESC [ M" then three bytes: the code, the column and the row, each plus 32, column and row
// from 1. The code cannot say which button was let go.
int decode_x10_mouse(const unsigned char* b, size_t n, bool timed_out, mouse_report* mouse,
                     size_t* used) {
  constexpr size_t length = 6;
  if (n < length) return timed_out ? swallowed(n, used) : decode_need_more;
  mouse_report m;
  m.button = report_button(b[3] - 32);
  m.release = m.button == mouse_unnamed;
  m.col = b[4] - 33;  // below 0 (a column too far right to be sent) is off the grid
  m.row = b[5] - 33;
  return report(m, length, mouse, used);
}

// Alt with a typed character: Escape then the character, as terminals send Meta.
uint16_t alt_value(unsigned char c) {
  if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  return static_cast<uint16_t>(scan_codes[c - 0x20] << 8);
}

int decode_escape(const unsigned char* b, size_t n, bool timed_out, int* key, size_t* used,
                  mouse_report* mouse) {
  if (n == 1) return timed_out ? found(key_escape, 1, key, used) : decode_need_more;
  unsigned char c = b[1];
  if (c == '[' && n > 2 && b[2] == '<') return decode_sgr_mouse(b, n, timed_out, mouse, used);
  if (c == '[' && n > 2 && b[2] == 'M') return decode_x10_mouse(b, n, timed_out, mouse, used);
  if (c == '[') return decode_csi(b, n, timed_out, key, used);
  if (c == 'O') return decode_ss3(b, n, timed_out, key, used);
  if (c > 0x20 && c < 0x7F) return found(alt_value(c), 2, key, used);
  // Escape then another control byte, a space or a non-ASCII byte: the Escape key alone.
  return found(key_escape, 1, key, used);
}

// A character above 0x7F: UTF-8 when the bytes make one, so its bytes are never keys of their
// own. Else, from a terminal in another codeset, the first byte alone as that codeset's
// character; from a UTF-8 one, nothing. A C1 control is no character typed.
int decode_high(const unsigned char* b, size_t n, bool timed_out, const key_table& t, int* key,
                size_t* used) {
  uint32_t in_codeset = t.codeset_bytes ? t.codeset_high[b[0] - 0x80] : 0;
  int lone = in_codeset ? key_of_char(in_codeset) : 0;
  // Bytes that never start a UTF-8 character: continuation bytes, C0, C1 and F5-FF.
  if (b[0] < 0xC2 || b[0] > 0xF4) return found(lone, 1, key, used);
  uint32_t cp = 0;
  int len = utf8_decode(b, n, &cp);
  if (len == 0 && !timed_out) return decode_need_more;
  // No rest in time: a codeset byte typed alone, or a character cut off.
  if (len == 0) return t.codeset_bytes ? found(lone, 1, key, used) : found(0, n, key, used);
  if (len < 0) return found(lone, 1, key, used);
  bool c1 = cp >= 0x80 && cp < 0xA0;
  return found(c1 ? 0 : key_of_char(cp), static_cast<size_t>(len), key, used);
}

}  // namespace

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

int decode_key(const unsigned char* b, size_t n, int* key, size_t* used, const key_table* table,
               bool timed_out, mouse_report* mouse) {
  *used = 0;
  if (n == 0) return decode_need_more;
  if (!table) table = &key_table_builtin();
  named_key named = kb_none;
  int m = match_table(*table, b, n, &named, used);
  if (m > 0) return found(key_value(named), *used, key, used);
  if (m < 0 && !timed_out) return decode_need_more;
  unsigned char c = b[0];
  if (c == 0x1B) return decode_escape(b, n, timed_out, key, used, mouse);
  if (c == 0x7F) return found(key_value(kb_backspace), 1, key, used);
  if (c < 0x20) return found(control_values[c], 1, key, used);
  if (c < 0x7F) return found(static_cast<uint16_t>(scan_codes[c - 0x20] << 8 | c), 1, key, used);
  return decode_high(b, n, timed_out, *table, key, used);
}
