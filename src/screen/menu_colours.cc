// Settling the menu's colours: the options over the file, equal colours, the bar's formula.
#include "screen/menu_colours.h"

menu_colours settle_menu_colours(int file_foreground, int file_background, int option_foreground,
                                 int option_background) {
  menu_colours c;
  c.foreground = file_foreground;
  c.background = file_background;
  if (option_foreground >= 0 && option_foreground <= 15) c.foreground = option_foreground;
  if (option_background >= 0 && option_background <= 7) c.background = option_background;
  if (c.foreground == c.background) {
    c.foreground = 7;
    c.background = 0;
    c.equal_fallback = true;
  }
  int fg = c.foreground, bg = c.background;
  c.normal_attr = (bg & 7) * 16 + fg;
  c.highlight_attr = (fg & 7) * 16 + (fg & 8) + bg;
  // For text that is the background's bright twin (9 on 1) the swap gives the normal attribute
  // back and the bar would not show: take the bar of the default colours, which differs from
  // every such pair.
  if (c.highlight_attr == c.normal_attr) {
    c.highlight_attr = fallback_highlight_attr;
    c.bar_fallback = true;
  }
  return c;
}
