// The colours the menu is drawn in: the file's and the options' colours settled into the
// normal attribute and the bar's.
#pragma once

// The bar where the colour formula would give the normal attribute: black on light grey.
constexpr int fallback_highlight_attr = 0x70;

struct menu_colours {
  int foreground = 7;           // text colour 0-15 in force
  int background = 0;           // background colour 0-7 in force
  int normal_attr = 0x07;       // everything drawn
  int highlight_attr = 0x70;    // the label under the bar
  bool equal_fallback = false;  // text and background were equal: light grey on black instead
  bool bar_fallback = false;    // the formula gave the normal attribute: the fallback bar
};

// An option within range (foreground 0-15, background 0-7; -1 or anything else: not given)
// replaces the file's colour; equal colours become light grey on black. The bar swaps the
// colours and keeps the foreground's intensity on the new foreground (yellow on blue: 0x1E and
// 0x69), except where that gives the normal attribute back.
menu_colours settle_menu_colours(int file_foreground, int file_background, int option_foreground,
                                 int option_background);
