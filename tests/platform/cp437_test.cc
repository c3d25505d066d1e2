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
