// The menu's colours: the options over the file's, equal colours, and the bar's formula.
#include "screen/menu_colours.h"

#include <gtest/gtest.h>

TEST(MenuColours, OptionsFileAndTheBar) {
  static const struct {
    int file_fg, file_bg, opt_fg, opt_bg;
    int fg, bg, normal, highlight;
  } cases[] = {
      {7, 0, -1, -1, 7, 0, 0x07, 0x70},
      {7, 0, 14, 1, 14, 1, 0x1E, 0x69},  // yellow on blue
      {14, 1, -1, -1, 14, 1, 0x1E, 0x69},
      {2, 4, 20, 9, 2, 4, 0x42, 0x24},   // out of range options change nothing
      {3, 3, -1, -1, 7, 0, 0x07, 0x70},  // equal colours become light grey on black
      {7, 0, 5, 5, 7, 0, 0x07, 0x70},
      {7, 0, 0, 7, 0, 7, 0x70, 0x07},
      // The formula gives the normal attribute back for text = background + 8: the bar falls
      // back to the highlight of light grey on black.
      {7, 0, 15, 7, 15, 7, 0x7F, 0x70},
      {7, 0, 9, 1, 9, 1, 0x19, 0x70},
      {8, 0, -1, -1, 8, 0, 0x08, 0x70},
      {7, 0, 13, 1, 13, 1, 0x1D, 0x59},  // bright text on another background keeps the formula
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.file_fg << "/" << c.file_bg << " -F" << c.opt_fg << " -B" << c.opt_bg);
    menu_colours m = settle_menu_colours(c.file_fg, c.file_bg, c.opt_fg, c.opt_bg);
    EXPECT_EQ(c.fg, m.foreground);
    EXPECT_EQ(c.bg, m.background);
    EXPECT_EQ(c.normal, m.normal_attr);
    EXPECT_EQ(c.highlight, m.highlight_attr);
  }
}

// Every pair of colours keeps the formula, except where it would hide the bar.
TEST(MenuColours, HighlightDiffersFromNormalForEveryPair) {
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      if (fg == bg) continue;
      menu_colours m = settle_menu_colours(fg, bg, -1, -1);
      int formula = (fg & 7) * 16 + (fg & 8) + bg;
      EXPECT_EQ(bg * 16 + fg, m.normal_attr) << fg << " on " << bg;
      EXPECT_NE(m.normal_attr, m.highlight_attr) << fg << " on " << bg;
      EXPECT_EQ(fg == bg + 8 ? 0x70 : formula, m.highlight_attr) << fg << " on " << bg;
      EXPECT_EQ(fg == bg + 8, m.bar_fallback) << fg << " on " << bg;
      EXPECT_FALSE(m.equal_fallback);
    }
  }
}
