// Glyphs for code page 437 bytes in the three ways a terminal can show them.
#include "term/glyph.h"

#include <array>

#include "platform/cp437.h"
#include "platform/unicode.h"
#include "term/caps_output.h"
#include "term/codeset.h"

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

// The VT100 line-drawing letter of each box and block byte: single and double lines alike,
// since the set has only single ones.
struct line_glyph {
  unsigned char byte;
  char letter;
};
constexpr line_glyph line_glyphs[] = {
    {0xB3, 'x'}, {0xBA, 'x'},                            // vertical lines
    {0xC4, 'q'}, {0xCD, 'q'},                            // horizontal lines
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},  // top left corners
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},  // top right corners
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},  // bottom left corners
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},  // bottom right corners
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},  // tees pointing right
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},  // tees pointing left
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},  // tees pointing up
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},  // tees pointing down
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},  // crosses
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},               // shades
    {0xDB, '0'},                                         // full block
    {0xF8, 'f'},                                         // degree
    {0xF1, 'g'},                                         // plus-minus
    {0xF3, 'y'},                                         // less-or-equal
    {0xF2, 'z'},                                         // greater-or-equal
    {0xE3, '{'},                                         // pi
    {0x9C, '}'},                                         // pound
    {0x07, '~'}, {0xF9, '~'}, {0xFA, '~'},               // bullets
};

constexpr std::array<char, 256> make_line_letters() {
  std::array<char, 256> letters{};
  for (const line_glyph& g : line_glyphs) letters[g.byte] = g.letter;
  return letters;
}

// The letter for every byte, 0 where the set has nothing for it.
constexpr std::array<char, 256> line_letters = make_line_letters();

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
  char letter = mode == glyph_lines ? line_letters[ch] : 0;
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

namespace {

// The line-drawing set off, when it is on: what follows is text.
void text_set(std::string* out, const term_caps& caps, bool* lines_on) {
  if (*lines_on) put_cap(out, caps.rmacs);
  *lines_on = false;
}

void put_utf8(std::string* out, uint32_t cp) {
  char buf[4];
  out->append(buf, static_cast<size_t>(utf8_encode(cp, buf)));
}

}  // namespace

int put_char_cell(std::string* out, const term_caps& caps, glyph_mode mode,
                  const uint32_t* codeset_high, const console_state& c, const screen_cell& cell,
                  bool* lines_on) {
  int count = 1;
  uint32_t one = cell.ch;
  const uint32_t* points = &one;
  if (cell.kind == cell_cluster || cell.kind == cell_cluster_wide) {
    points = console_cluster(c, cell.ch, &count);
    if (!points) {
      points = &one;
      one = static_cast<unsigned char>(unicode_unshown);
      count = 1;
    }
  }
  bool wide = cell_is_wide(cell);
  if (mode == glyph_utf8) {
    text_set(out, caps, lines_on);
    // No control byte, C1 included, whoever filled the cell.
    for (int i = 0; i < count; ++i) {
      bool control = points[i] < 0x20 || (points[i] >= 0x7F && points[i] < 0xA0);
      put_utf8(out, control ? static_cast<unsigned char>(unicode_unshown) : points[i]);
    }
    // A wide character, or a cluster, is where terminals' width tables part.
    return !wide && count == 1;
  }
  // Another codeset: the first character, the marks only as one character with it.
  int byte = codeset_byte(codeset_high, points[0]);
  if (byte >= 0) {
    text_set(out, caps, lines_on);
    out->push_back(static_cast<char>(byte));
  } else {
    int pc = unicode_to_cp437(points[0]);
    put_glyph(out, caps, mode,
              pc > 0 ? static_cast<unsigned char>(pc) : static_cast<unsigned char>(unicode_unshown),
              lines_on);
  }
  if (wide) {
    text_set(out, caps, lines_on);
    out->push_back(' ');
  }
  return 1;
}
