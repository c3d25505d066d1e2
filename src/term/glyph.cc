// Glyphs for code page 437 bytes in the three ways a terminal can show them.
#include "term/glyph.h"

#include "platform/cp437.h"

namespace {

// One printable ASCII character per byte: letters lose their accents, lines become + - | =,
// blocks #, symbols their nearest look-alike.
constexpr char ascii[257] =
    " @@*****#o#mfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFOOd8fen=+><||/~o..vn2# ";

// The VT100 line-drawing letter for a box or block byte, or 0.
char glyph_line_letter(unsigned char ch) {
  switch (ch) {
    case 0xB3:
    case 0xBA:
      return 'x';
    case 0xC4:
    case 0xCD:
      return 'q';
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return 'l';
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return 'k';
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return 'm';
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return 'j';
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return 't';
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return 'u';
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return 'v';
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return 'w';
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8:
      return 'n';
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return 'a';
    case 0xDB:
      return '0';
    case 0xF8:
      return 'f';
    case 0xF1:
      return 'g';
    case 0xF3:
      return 'y';
    case 0xF2:
      return 'z';
    case 0xE3:
      return '{';
    case 0x9C:
      return '}';
    case 0x07:
    case 0xF9:
    case 0xFA:
      return '~';
    default:
      return 0;
  }
}

}  // namespace

char glyph_ascii_char(unsigned char ch) {
  return ascii[ch];
}

glyph_mode glyph_mode_for(bool utf8_locale, const term_caps& caps) {
  if (utf8_locale) return glyph_utf8;
  return caps.smacs.empty() ? glyph_ascii : glyph_lines;
}

void put_glyph(std::string* out, const term_caps& caps, glyph_mode mode, unsigned char ch,
               bool* lines_on) {
  if (mode == glyph_utf8) {
    uint32_t cp = ch == 0 ? ' ' : cp437_to_unicode(ch);
    char buf[4];
    out->append(buf, static_cast<size_t>(utf8_encode(cp, buf)));
    return;
  }
  char letter = mode == glyph_lines ? glyph_line_letter(ch) : 0;
  char shown = letter ? caps.acs[static_cast<unsigned char>(letter)] : 0;
  if (shown) {
    if (!*lines_on) put_cap(out, caps.smacs);
    *lines_on = true;
    out->push_back(shown);
    return;
  }
  if (*lines_on) put_cap(out, caps.rmacs);
  *lines_on = false;
  out->push_back(glyph_ascii_char(ch));
}
