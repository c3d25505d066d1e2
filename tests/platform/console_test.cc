// The console grid: write_text runs on across rows and stops at the grid's end, clear_screen
// blanks every cell and sets the border the terminal shows around a larger window.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Console : testing::Test {
  void SetUp() override { console_reset(); }
  void TearDown() override { console_reset(); }

  static char at(int row, int col) {
    return static_cast<char>(console_grid().cells[row * screen_cols + col].ch);
  }
  static int attr_at(int row, int col) {
    return console_grid().cells[row * screen_cols + col].attr;
  }
};

}  // namespace

TEST_F(Console, WriteTextRunsOnToTheNextRowAndStopsAtTheEnd) {
  static const struct {
    const char* what;
    int row, col;
    std::string text;
    int end_row, end_col;  // where the cursor ends
  } cases[] = {
      {"80 characters from column 0", 3, 0, std::string(80, 'a'), 4, 0},
      {"from column 78 onto the next row", 3, 78, "abcd", 4, 2},
      {"a count of 0 writes nothing", 3, 10, "", 3, 10},
      {"past the last cell: dropped", 24, 78, "abcd", 25, 2},
      {"control bytes are glyphs like any other", 7, 5, std::string("\x1b\r\n\0x", 5), 7, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    console_reset();
    set_cursor(c.row, c.col);
    write_text(c.text.data(), static_cast<unsigned>(c.text.size()), 0x1E);
    EXPECT_EQ(c.end_row, console_grid().row);
    EXPECT_EQ(c.end_col, console_grid().col);
    // Each byte sits in the next cell in reading order, as far as the grid goes.
    int cell = c.row * screen_cols + c.col;
    for (size_t i = 0; i < c.text.size() && cell < screen_cells; ++i, ++cell) {
      EXPECT_EQ(c.text[i], at(cell / screen_cols, cell % screen_cols)) << i;
      EXPECT_EQ(0x1E, attr_at(cell / screen_cols, cell % screen_cols)) << i;
    }
    if (cell < screen_cells) {
      EXPECT_EQ(' ', at(cell / screen_cols, cell % screen_cols)) << "one cell too many";
    }
  }
  // The first cell was never written by the text that ran off the end.
  EXPECT_EQ(' ', at(0, 0));
}

TEST_F(Console, ClearScreenBlanksEveryCellAndSetsTheBorder) {
  static const struct { int attr, border; } cases[] = {{0x07, 0}, {0x1E, 1}, {0x4F, 4}, {0x70, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attr);
    set_cursor(12, 34);
    write_text("x", 1, 0x0F);
    clear_screen(c.attr);
    EXPECT_EQ(c.border, console_grid().border);
    EXPECT_EQ(c.attr, console_grid().clear_attr);
    for (int i = 0; i < screen_cells; ++i) {
      ASSERT_EQ(' ', at(i / screen_cols, i % screen_cols)) << i;
      ASSERT_EQ(c.attr, attr_at(i / screen_cols, i % screen_cols)) << i;
    }
    EXPECT_EQ(12, console_grid().row) << "the cursor does not move";
    EXPECT_EQ(35, console_grid().col);
  }
}
