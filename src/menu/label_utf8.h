// Labels written in UTF-8 become code page 437, character by character.
#pragma once

// The cell shown for a character of a UTF-8 label that code page 437 does not have.
constexpr char label_unmappable = '?';

// Converts s in place when it is valid UTF-8: each character that code page 437 has becomes
// its byte, every other one becomes label_unmappable, so each character takes one cell.
// A label that is not valid UTF-8 is left byte for byte. Returns the length.
int convert_label_utf8(char* s);
