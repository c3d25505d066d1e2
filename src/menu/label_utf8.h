// Labels written in UTF-8 become code page 437, character by character.
#pragma once
#include <cstdint>

// The cell shown for a character of a UTF-8 label that code page 437 does not have.
constexpr char label_unmappable = '?';

// Converts s in place when it is valid UTF-8: each character that code page 437 has becomes
// its byte, every other one becomes label_unmappable, so each character takes one cell.
// A label that is not valid UTF-8 is left byte for byte. Returns the length.
int convert_label_utf8(char* s);
// How many of the first `shown` characters of s convert_label_utf8 makes label_unmappable,
// with the first of them in *first; 0 when s is not valid UTF-8 (it is shown byte for byte).
int label_utf8_unmappable(const char* s, int shown, uint32_t* first);
