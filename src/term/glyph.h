// How a code page 437 byte is shown on a terminal: its Unicode glyph, a line-drawing character,
// or a plain ASCII stand-in. Never a raw control byte.
#pragma once
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "term/caps.h"

enum glyph_mode {
  glyph_utf8,   // the locale is UTF-8: every byte as its own glyph
  glyph_lines,  // the terminal's line-drawing set for boxes and blocks, ASCII for the rest
  glyph_ascii,  // ASCII only
};

// The mode for this locale and terminal.
glyph_mode glyph_mode_for(bool utf8_locale, const term_caps& caps);
// The printable ASCII stand-in for any byte (0x00 is a space).
char glyph_ascii_char(unsigned char ch);
// Appends what shows ch. *lines_on tracks the line-drawing set: the caller turns it off at the
// end of its output (rmacs) when it is left on.
void put_glyph(std::string* out, const term_caps& caps, glyph_mode mode, unsigned char ch,
               bool* lines_on);
// Appends what shows cell, a character cell (not cell_byte, not cell_wide_right) of console c.
// In glyph_utf8 the character itself, its cluster's marks with it; in another codeset
// (codeset_high: the characters of its bytes 0x80-0xFF, nullptr for none) its byte there, or
// what shows the code page 437 byte for it, or '?', a wide character's right half as a blank.
// Returns 1 when the terminal is sure to have moved the cursor as far as the cell's columns
// (one byte for a one-column character), 0 when its own width table has the last word.
int put_char_cell(std::string* out, const term_caps& caps, glyph_mode mode,
                  const uint32_t* codeset_high, const console_state& c, const screen_cell& cell,
                  bool* lines_on);
