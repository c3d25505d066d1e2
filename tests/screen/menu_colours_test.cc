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

// The file's bar replaces the formula's, whatever -F and -B do to the normal colours, unless it
// is the normal attribute itself.
TEST(MenuColours, TheFilesOwnBar) {
  static const struct {
    int file_fg, file_bg, opt_fg, opt_bg, bar;
    int normal, highlight;
    bool chosen, ignored;
  } cases[] = {
      {15, 2, -1, -1, 0x70, 0x2F, 0x70, true, false},  // white on green with a readable bar
      {15, 2, 14, 1, 0x70, 0x1E, 0x70, true, false},   // the options change the normal colours only
      {7, 0, -1, -1, -1, 0x07, 0x70, false, false},    // none: the formula
      {0, 7, -1, -1, 0x70, 0x70, 0x07, false, true},   // the normal colours: the formula instead
      {7, 0, 0, 7, 0x70, 0x70, 0x07, false, true},     // made so by the options
      {9, 1, -1, -1, 0x19, 0x19, 0x70, false, true},   // and then the formula's fallback
      {3, 3, -1, -1, 0x4F, 0x07, 0x4F, true, false},   // equal colours fall back, the bar stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file_fg << "/" << c.file_bg << " -F" << c.opt_fg << " -B"
                                    << c.opt_bg << " bar " << std::hex << c.bar);
    menu_colours m = settle_menu_colours(c.file_fg, c.file_bg, c.opt_fg, c.opt_bg, c.bar);
    EXPECT_EQ(c.normal, m.normal_attr);
    EXPECT_EQ(c.highlight, m.highlight_attr);
    EXPECT_EQ(c.chosen, m.bar_chosen);
    EXPECT_EQ(c.ignored, m.bar_ignored);
  }
}

// Contrast on the PC palette by WCAG's formula: the pairs the formula makes unreadable, and the
// bar suggested for them, which reads and differs from the normal text.
TEST(MenuColours, ContrastAndAReadableBar) {
  static const struct {
    int attr;
    double contrast;
  } cases[] = {
      {0x70, 9.04},                // black on light grey, the default bar
      {0x0F, 21.0},                // white on black
      {0x77, 1.0},  {0x7A, 1.75},  // white on green's bar: bright green on light grey
      {0x7B, 1.89},                // white on cyan's: bright cyan on light grey
      {0x7E, 2.18},                // white on brown's: yellow on light grey
      {0x69, 1.03},                // yellow on blue's: light blue on brown
      {0x79, 2.19},                // white on blue's: light blue on light grey
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.contrast, attr_contrast(c.attr), 0.01) << std::hex << c.attr;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      menu_colours m = settle_menu_colours(fg, bg, -1, -1);
      int bar = readable_highlight(m);
      EXPECT_GE(attr_contrast(bar), 4.5) << fg << " on " << bg;
      EXPECT_NE(m.normal_attr, bar) << fg << " on " << bg;
      EXPECT_NE(m.background, bar >> 4) << fg << " on " << bg;
    }
  }
  EXPECT_EQ(0x70, readable_highlight(settle_menu_colours(15, 2, -1, -1)));
  EXPECT_EQ(0x6F, readable_highlight(settle_menu_colours(14, 1, -1, -1)));  // keeps the brown
  // On a light grey background the bar goes elsewhere: white on black.
  EXPECT_EQ(0x0F, readable_highlight(settle_menu_colours(15, 7, -1, -1)));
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
