// Code page 437 to Unicode and back: every byte's glyph finds its byte again.
#include "platform/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(b, unicode_to_cp437(cp437_to_unicode(static_cast<unsigned char>(b))));
  }
  EXPECT_EQ(0x2554u, cp437_to_unicode(0xC9));  // the frame's top-left corner
  for (uint32_t none : {0x0u, 0x4E00u, 0xFFFFu, 0x10000u, 0x2554u + 0x10000u})
    EXPECT_EQ(-1, unicode_to_cp437(none)) << std::hex << none;
}

// Case folding pairs a small letter with its capital only where the set has both.
TEST(Cp437, FoldUpperPairsTheLettersTheSetHasInBothCases) {
  static const struct {
    int in, out;
  } cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'@', '@'},
      {'[', '['},   {'{', '{'},   {0x82, 0x90}, {0x90, 0x90},  // é É
      {0x81, 0x9A}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},  // ü ä å ç
      {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},                // æ ö ñ
      {0xE5, 0xE4}, {0xED, 0xE8},                              // σ φ
      {0x83, 0x83}, {0x88, 0x88}, {0xE1, 0xE1}, {0xE0, 0xE0},  // â ê ß α: no capital here
      {0xE6, 0xE6}, {0xA6, 0xA6}, {0x00, 0x00}, {0xFF, 0xFF},  // µ ª
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, cp437_fold_upper(c.in)) << std::hex << c.in;
  // Every byte folds to itself or to a capital that folds to itself.
  for (int b = 0; b < 256; ++b) {
    int up = cp437_fold_upper(b);
    EXPECT_EQ(up, cp437_fold_upper(up)) << std::hex << b;
  }
}
