// How the menu checker writes what it found: line prefixes and quoted text.
#pragma once
#include <string>

// "line N: ", the start of most warnings.
std::string line_prefix(int number);
// A code page 437 character as the screen shows it, in UTF-8 (0x00 as a blank).
std::string glyph_of(unsigned char c);
// A label as a UTF-8 screen shows it, in double quotes: a UTF-8 label as written but for what
// shows as '?', any other as its code page 437 glyphs.
std::string quoted(const std::string& s);
// Text from the file as written, in double quotes.
std::string as_written(const std::string& s);
