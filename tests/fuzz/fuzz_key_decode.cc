// Fuzz target: the key decoder over a whole byte stream, as the terminal feeds it: bytes arrive
// in bursts, a pause between bursts settles a pending prefix, and every call must make progress.
//
// Input: one control byte, then the stream. Control bit 0 set: the stream comes in bursts whose
// lengths are taken from the stream itself (low nibble of a burst's first byte, plus one), with
// a pause after each; clear: the whole stream at once, then one pause. Control bit 1 set: a
// table with extra rows (from the control byte's high bits) is used, as terminfo would add;
// clear, with bit 2 set: the built-in table of a code page 437 terminal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "term/key_decode.h"

namespace {

constexpr size_t max_pending_prefix = 128;

// One call's result must be one of the four codes with a length that fits what was given.
void check_result(int rc, size_t n, size_t used, int key, bool timed_out) {
  if (rc != decode_ok && rc != decode_need_more && rc != decode_swallowed && rc != decode_mouse)
    std::abort();
  if (used > n) std::abort();
  if (rc == decode_need_more && (used != 0 || timed_out)) std::abort();
  // A prefix worth waiting for stays short, so the terminal's 512 pending bytes never fill
  // up with one that can neither be decoded nor read further.
  if (rc == decode_need_more && n > max_pending_prefix) std::abort();
  if (rc != decode_need_more && used == 0) std::abort();
  if (rc == decode_ok && key == 0) std::abort();
}

// Decodes what is pending; with timed_out the first call settles a prefix. Returns the keys,
// with each mouse report as its value, and leaves the undecided tail in pending.
void decode_pending(std::vector<unsigned char>* pending, const key_table* table, bool timed_out,
                    std::vector<int>* keys) {
  size_t at = 0;
  while (at < pending->size()) {
    int key = 0;
    size_t used = 0;
    size_t n = pending->size() - at;
    mouse_report m;
    int rc = decode_key(pending->data() + at, n, &key, &used, table, timed_out, &m);
    check_result(rc, n, used, key, timed_out);
    if (rc == decode_need_more) break;
    if (rc == decode_ok) keys->push_back(key);
    if (rc == decode_mouse) {
      mouse_report back;
      // A report's value stands apart from every key and gives the report back.
      if (!mouse_from_value(mouse_value(m), &back) || back.button != m.button) std::abort();
      keys->push_back(mouse_value(m));
    }
    at += used;
  }
  pending->erase(pending->begin(), pending->begin() + static_cast<std::ptrdiff_t>(at));
}

// The whole stream decoded in one buffer, settled at its end.
std::vector<int> decode_whole(const unsigned char* data, size_t size, const key_table* t) {
  std::vector<unsigned char> pending(data, data + size);
  std::vector<int> keys;
  decode_pending(&pending, t, false, &keys);
  decode_pending(&pending, t, true, &keys);
  if (!pending.empty()) std::abort();  // a pause must settle everything
  return keys;
}

key_table extra_rows(unsigned control) {
  key_table t = key_table_builtin();
  // Rows a terminfo entry may well hold: some overlap the built-in ones or each other.
  static const char* const candidates[] = {"\x1b[1~", "\x1bOA", "\x1b[A", "\x1b[11~", "\x1b",
                                           "\x1b[",   "\x7f",   "\x1b[[", "\x1b[2",   "\x1bO"};
  for (unsigned i = 0; i < 10; ++i)
    if (control & (1u << (i % 6 + 2)))
      key_table_add(&t, candidates[(i + control) % 10], static_cast<named_key>(1 + i % 24));
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  unsigned control = data[0];
  const unsigned char* stream = data + 1;
  size_t n = size - 1;
  key_table custom;
  const key_table* table = nullptr;
  if (control & 2) {
    custom = extra_rows(control);
    table = &custom;
  } else if (control & 4) {
    custom = key_table_builtin();
    // A single-byte codeset: Latin-1's letters above 0x9F.
    custom.codeset_bytes = true;
    for (int b = 0xA0; b < 0x100; ++b) custom.codeset_high[b - 0x80] = static_cast<uint32_t>(b);
    table = &custom;
  }
  std::vector<int> whole = decode_whole(stream, n, table);
  // Each key takes at least one byte.
  if (whole.size() > n) std::abort();
  if (!(control & 1)) {
    // Bytes split into bursts with no pause between them decode exactly as in one buffer,
    // for the built-in rows, which are never a prefix of one another.
    std::vector<unsigned char> pending;
    std::vector<int> keys;
    size_t at = 0;
    while (at < n) {
      size_t burst = std::min<size_t>(n - at, (stream[at] & 7) + 1);
      pending.insert(pending.end(), stream + at, stream + at + burst);
      at += burst;
      decode_pending(&pending, table, false, &keys);
    }
    decode_pending(&pending, table, true, &keys);
    if (!pending.empty()) std::abort();
    if (!(control & 2) && keys != whole) std::abort();
    return 0;
  }
  // Bursts with a pause after each: a pending prefix is settled every time, and nothing waits.
  std::vector<unsigned char> pending;
  std::vector<int> keys;
  size_t at = 0;
  while (at < n) {
    size_t burst = std::min<size_t>(n - at, (stream[at] & 15) + 1);
    pending.insert(pending.end(), stream + at, stream + at + burst);
    at += burst;
    decode_pending(&pending, table, false, &keys);
    decode_pending(&pending, table, true, &keys);
    if (!pending.empty()) std::abort();
  }
  if (keys.size() > n) std::abort();
  return 0;
}
