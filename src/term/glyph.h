// How a code page 437 byte is shown on a terminal: its Unicode glyph, a line-drawing character,
// or a plain ASCII stand-in. Never a raw control byte.
#pragma once
#include <string>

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
