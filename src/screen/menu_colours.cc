// Settling the menu's colours: the options over the file, equal colours, the bar's formula or
// the file's own bar; the contrast of a bar on the PC's palette.
#include "screen/menu_colours.h"

namespace {

// The PC's sixteen colours as a colour monitor shows them, red, green and blue.
constexpr unsigned char pc_palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// The palette has four levels of a channel; each as WCAG linearises it,
// ((v / 255 + 0.055) / 1.055) ^ 2.4, worked out beforehand so the shell needs no maths library.
double linear_level(unsigned char v) {
  switch (v) {
    case 0x55:
      return 0.09084171118340768;
    case 0xAA:
      return 0.4019777798321958;
    case 0xFF:
      return 1.0;
  }
  return 0.0;
}

// WCAG's relative luminance of one of the colours.
double luminance(int colour) {
  const unsigned char* rgb = pc_palette[colour & 0x0F];
  return 0.2126 * linear_level(rgb[0]) + 0.7152 * linear_level(rgb[1]) +
         0.0722 * linear_level(rgb[2]);
}

constexpr int black = 0, light_grey = 7, white = 15;

}  // namespace

menu_colours settle_menu_colours(int file_foreground, int file_background, int option_foreground,
                                 int option_background, int file_highlight) {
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
  // The file's bar, unless it would not show against the normal text.
  if (file_highlight >= 0 && file_highlight < 0x80) {
    if (file_highlight != c.normal_attr) {
      c.highlight_attr = file_highlight;
      c.bar_chosen = true;
      return c;
    }
    c.bar_ignored = true;
  }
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

double attr_contrast(int attr) {
  double a = luminance(attr & 0x0F), b = luminance((attr >> 4) & 0x07);
  return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

int readable_highlight(const menu_colours& c) {
  int bg = (c.highlight_attr >> 4) & 0x07;
  if (bg == c.background) bg = c.background == light_grey ? black : light_grey;
  int on_black = bg * 16 + black, on_white = bg * 16 + white;
  return attr_contrast(on_black) >= attr_contrast(on_white) ? on_black : on_white;
}
