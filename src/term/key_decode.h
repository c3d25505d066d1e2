// Turns the bytes a terminal sends for a key into the 16-bit PC key value (scan * 256 + char),
// and those of a mouse report into the report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/mouse_report.h"
#include "term/key_table.h"

// A longer "sequence" is noise, dropped in pieces.
constexpr size_t key_sequence_max = 128;

// decode_key results.
enum decode_result {
  decode_ok = 0,         // *key holds a key made of *used bytes
  decode_need_more = 1,  // the bytes begin a sequence; wait for more (or call with timed_out)
  decode_swallowed = 2,  // *used bytes mean nothing we know (unknown sequence, bad UTF-8)
  decode_mouse = 3,      // *mouse holds a mouse report made of *used bytes
};

// Decodes the first key in bytes[0..n). table nullptr means key_table_builtin(). timed_out says
// no more bytes came in time, so a pending prefix is settled: a lone Escape is the Escape key, a
// cut-off sequence is dropped. Mouse reports (xterm's SGR form "CSI < b ; col ; row M" or "m",
// and the old "CSI M" with three bytes) come back in *mouse, or are swallowed whole when mouse
// is nullptr; a malformed one is swallowed whole. Never reads past n; with n == 0 returns
// decode_need_more.
int decode_key(const unsigned char* bytes, size_t n, int* key, size_t* used,
               const key_table* table = nullptr, bool timed_out = false,
               mouse_report* mouse = nullptr);
