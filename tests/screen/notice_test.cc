// The notice row names a label as the menu shows it: UTF-8 as its characters, code page 437
// as bytes.
#include "screen/notice.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "test_console.h"

namespace {

const screen_cell& at(int col) {
  return console_grid().cells[notice_row * screen_cols + col];
}

}  // namespace

TEST(Notice, NamesALabelAsTheMenuShowsIt) {
  test_console_start();
  draw_notice("Caf\xC3\xA9 \xE4\xB8\xAD: ended with status 3", 0x1E);
  EXPECT_EQ('f', at(notice_col + 2).ch);
  EXPECT_EQ(cell_char, at(notice_col + 3).kind);
  EXPECT_EQ(0xE9u, at(notice_col + 3).ch);
  EXPECT_EQ(cell_wide, at(notice_col + 5).kind);
  EXPECT_EQ(':', at(notice_col + 7).ch) << "after the two columns of the wide character";
  draw_notice("\x82t\xE9: ended with status 3", 0x1E);  // a code page 437 label: its bytes
  EXPECT_EQ(cell_byte, at(notice_col).kind);
  EXPECT_EQ(0x82u, at(notice_col).ch);
  EXPECT_EQ(0xE9u, at(notice_col + 2).ch);
  EXPECT_EQ(' ', at(notice_col + 80 - 2).ch) << "the last column stays blank";
}
