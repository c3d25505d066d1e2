// The colours the menu is drawn in: the file's and the options' colours settled into the
// normal attribute and the bar's, and how well the bar reads.
#pragma once

// The bar where the colour formula would give the normal attribute: black on light grey.
constexpr int fallback_highlight_attr = 0x70;
// The contrast below which a bar is hard to read (WCAG's minimum for large text).
constexpr double readable_contrast = 3.0;

struct menu_colours {
  int foreground = 7;           // text colour 0-15 in force
  int background = 0;           // background colour 0-7 in force
  int normal_attr = 0x07;       // everything drawn
  int highlight_attr = 0x70;    // the label under the bar
  bool equal_fallback = false;  // text and background were equal: light grey on black instead
  bool bar_fallback = false;    // the formula gave the normal attribute: the fallback bar
  bool bar_chosen = false;      // the bar is the file's SET COLOR HIGHLITE
  bool bar_ignored = false;     // the file's bar was the normal attribute: the formula's instead
};

// An option within range (foreground 0-15, background 0-7; -1 or anything else: not given)
// replaces the file's colour; equal colours become light grey on black. The bar is the file's
// own (file_highlight, an attribute, -1 for none) unless that is the normal attribute; else the
// formula's, which swaps the colours and keeps the foreground's intensity on the new foreground
// (yellow on blue: 0x1E and 0x69), except where that gives the normal attribute back.
menu_colours settle_menu_colours(int file_foreground, int file_background, int option_foreground,
                                 int option_background, int file_highlight = -1);
// The luminance contrast (1 to 21, WCAG's formula) between an attribute's text and background
// colours on the PC's palette.
double attr_contrast(int attr);
// A bar for these colours that reads (a contrast of at least 4.5): black or white text, whichever
// reads better, on the bar's background, or on light grey (black where the normal background is
// light grey) when the bar's background is the normal one.
int readable_highlight(const menu_colours& c);
