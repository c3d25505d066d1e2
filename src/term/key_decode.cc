// Key decoding: the table's sequences, xterm's modified keys, control bytes, US scan codes for
// typed characters, UTF-8 input folded into code page 437; mouse reports go to mouse_decode.
#include "term/key_decode.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "term/mouse_decode.h"

namespace {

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
  for (; i < n && i < key_sequence_max; ++i) {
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
  if (i >= key_sequence_max) return found(0, i, key, used);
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
  if (c == '[' && n > 2 && (b[2] == '<' || b[2] == 'M'))
    return decode_mouse_report(b, n, timed_out, mouse, used);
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

int decode_key(const unsigned char* b, size_t n, int* key, size_t* used, const key_table* table,
               bool timed_out, mouse_report* mouse) {
  *used = 0;
  if (n == 0) return decode_need_more;
  if (!table) table = &key_table_builtin();
  named_key named = kb_none;
  int m = key_table_match(*table, b, n, &named, used);
  if (m > 0) return found(key_value(named), *used, key, used);
  if (m < 0 && !timed_out) return decode_need_more;
  unsigned char c = b[0];
  if (c == 0x1B) return decode_escape(b, n, timed_out, key, used, mouse);
  if (c == 0x7F) return found(key_value(kb_backspace), 1, key, used);
  if (c < 0x20) return found(control_values[c], 1, key, used);
  if (c < 0x7F) return found(static_cast<uint16_t>(scan_codes[c - 0x20] << 8 | c), 1, key, used);
  return decode_high(b, n, timed_out, *table, key, used);
}
