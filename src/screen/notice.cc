// The notice row.
#include "screen/notice.h"

#include <cstring>

#include "platform/console.h"

void draw_notice(const char* text, int attr) {
  clear_notice(attr);
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(notice_width)) n = notice_width;
  set_cursor(notice_row, notice_col);
  write_text(text, static_cast<unsigned>(n), attr);
}

void clear_notice(int attr) {
  set_cursor(notice_row, 0);
  write_cell(' ', attr, screen_cols);
}
