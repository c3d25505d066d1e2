// The notice row.
#include "screen/notice.h"

#include <cstring>

#include "platform/console.h"
#include "platform/unicode.h"

void draw_notice(const char* text, int attr) {
  clear_notice(attr);
  size_t n = std::strlen(text);
  set_cursor(notice_row, notice_col);
  // A notice names a label, which is UTF-8 as often as not: shown as the menu shows it.
  if (utf8_valid(text, n)) {
    write_chars(text, n, notice_width, attr);
    return;
  }
  if (n > static_cast<size_t>(notice_width)) n = notice_width;
  write_text(text, static_cast<unsigned>(n), attr);
}

void clear_notice(int attr) {
  set_cursor(notice_row, 0);
  write_cell(' ', attr, screen_cols);
}
