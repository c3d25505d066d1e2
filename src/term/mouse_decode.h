// Mouse reports in the bytes a terminal sends, for the key decoder.
#pragma once
#include <cstddef>

#include "platform/mouse_report.h"
#include "term/key_decode.h"

// Decodes the report at the start of bytes[0..n), which begin "ESC [ <" (xterm's SGR form) or
// "ESC [ M" (the old form with three bytes): a decode_result as decode_key's. With mouse
// nullptr a report is swallowed whole; so is a malformed one.
int decode_mouse_report(const unsigned char* bytes, size_t n, bool timed_out, mouse_report* mouse,
                        size_t* used);
