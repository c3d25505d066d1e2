// The console grid: write_text runs on across rows and stops at the grid's end, clear_screen
// blanks every cell and sets the border the terminal shows around a larger window.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// The grid is one shared state behind console_grid(), so it is reset on both sides of a test:
// nothing written by one shows up in the next.
struct Console : testing::Test {
  void SetUp() override { console_reset(); }
  void TearDown() override { console_reset(); }

  static char at(int row, int col) {
    // The cast keeps only the low byte of ch, so this suits byte cells; a wide cell holding 0x4E2D
    // would read as 0x2D, a minus sign.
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
    // Row 24, column 78 is cell 1998, so only 'a' and 'b' are looked for; the cursor still counts
    // all four and ends at 2002, which is row 25, column 2.
    for (size_t i = 0; i < c.text.size() && cell < screen_cells; ++i, ++cell) {
      EXPECT_EQ(c.text[i], at(cell / screen_cols, cell % screen_cols)) << i;
      EXPECT_EQ(0x1E, attr_at(cell / screen_cols, cell % screen_cols)) << i;
    }
    // With an empty text this is the starting cell itself, which must still be blank.
    if (cell < screen_cells) {
      EXPECT_EQ(' ', at(cell / screen_cols, cell % screen_cols)) << "one cell too many";
    }
  }
  // The first cell was never written by the text that ran off the end.
  EXPECT_EQ(' ', at(0, 0));
}

TEST_F(Console, ClearScreenBlanksEveryCellAndSetsTheBorder) {
  // The border is the attribute's background, its high digit: 0x1E gives 1, 0x4F gives 4.
  static const struct { int attr, border; } cases[] = {{0x07, 0}, {0x1E, 1}, {0x4F, 4}, {0x70, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attr);
    set_cursor(12, 34);
    // Leaves a cell to blank and moves the cursor from column 34 to 35, the column expected after
    // the clear.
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

// write_chars: a label's characters into cells, by Unicode's clusters and widths.
struct ConsoleChars : Console {
  static const screen_cell& cell(int row, int col) {
    return console_grid().cells[row * screen_cols + col];
  }
  // Returns the columns taken, not bytes or characters; columns is the most the text may take.
  static int write(int row, int col, const std::string& text, int columns = 22) {
    set_cursor(row, col);
    return write_chars(text.data(), text.size(), columns, 0x1E);
  }
};

TEST_F(ConsoleChars, WideCharactersTakeTwoCellsAndMarksJoinTheirLetter) {
  // Two wide characters, a space and a letter: 2 + 2 + 1 + 1 = 6 columns, from 50 to 56.
  EXPECT_EQ(6, write(5, 50, "\xE4\xB8\xAD\xE6\x96\x87 a"));
  EXPECT_EQ(cell_wide, cell(5, 50).kind);
  EXPECT_EQ(0x4E2Du, cell(5, 50).ch);
  EXPECT_EQ(cell_wide_right, cell(5, 51).kind);
  EXPECT_EQ(0x1E, cell(5, 51).attr) << "the right half has the colours too";
  EXPECT_EQ(0x6587u, cell(5, 52).ch);
  EXPECT_EQ(cell_byte, cell(5, 54).kind) << "ASCII stays a code page 437 byte";
  EXPECT_EQ('a', at(5, 55));
  EXPECT_EQ(56, console_grid().col);

  EXPECT_EQ(2, write(6, 50, "e\xCC\x81x"));
  EXPECT_EQ(cell_char, cell(6, 50).kind);
  EXPECT_EQ(0xE9u, cell(6, 50).ch) << "composed";
  EXPECT_EQ('x', at(6, 51));

  // A cluster that does not compose to one character is kept once in the store.
  EXPECT_EQ(1, write(7, 50, "q\xCC\x88\xCC\xA3"));
  // For this kind ch is no code point but the key that console_cluster turns back into the points.
  EXPECT_EQ(cell_cluster, cell(7, 50).kind);
  int count = 0;
  const uint32_t* points = console_cluster(console_grid(), cell(7, 50).ch, &count);
  ASSERT_NE(nullptr, points);
  // The marks stay in the order written; Unicode's canonical order would put 0x323 first.
  EXPECT_EQ((std::vector<uint32_t>{'q', 0x308, 0x323}),
            std::vector<uint32_t>(points, points + count));
  write(8, 50, "q\xCC\x88\xCC\xA3");
  EXPECT_EQ(cell(7, 50), cell(8, 50)) << "drawn again: the same cluster";
  EXPECT_EQ(1, console_grid().clusters);
}

TEST_F(ConsoleChars, ColumnsNotCharactersAndNothingThatSteers) {
  // After 'a' one of the two columns is left, too few for the wide character, so it is dropped
  // whole and its cell stays blank.
  EXPECT_EQ(1, write(0, 0, "a\xE4\xB8\xAD", 2)) << "a wide character crossing the last column";
  EXPECT_EQ(' ', at(0, 1));
  EXPECT_EQ(0, write(1, 79, "\xE4\xB8\xAD")) << "nor across the row's end";
  EXPECT_EQ(' ', at(1, 79));
  // Byte 0x01, U+202E (which reverses text direction) and U+009B (a control that starts terminal
  // sequences) each become a one-column '?'. The literal is split because "\xAEa" would read as a
  // single hex escape.
  EXPECT_EQ(4, write(2, 0,
                     "\x01\xE2\x80\xAE"
                     "a\xC2\x9B"));
  EXPECT_EQ("??a?", (std::string{at(2, 0), at(2, 1), at(2, 2), at(2, 3)}));
  EXPECT_EQ(cell_byte, cell(2, 0).kind);
}

TEST_F(ConsoleChars, HalfOfAWideCharacterOverwrittenTakesTheOtherWithIt) {
  write(0, 0, "\xE4\xB8\xAD");
  // Column 1 is the right half, so the left one must turn into a blank byte cell.
  set_cursor(0, 1);
  write_text("x", 1, 0x07);
  EXPECT_EQ(cell_byte, cell(0, 0).kind);
  EXPECT_EQ(' ', at(0, 0));
  EXPECT_EQ('x', at(0, 1));
  write(1, 0, "\xE4\xB8\xAD");
  set_cursor(1, 0);
  write_text("y", 1, 0x07);
  EXPECT_EQ('y', at(1, 0));
  EXPECT_EQ(cell_byte, cell(1, 1).kind);
  EXPECT_EQ(' ', at(1, 1));
  write(2, 0, "\xE4\xB8\xAD");
  write(2, 1, "\xE6\x96\x87");  // a wide one over the right half
  EXPECT_EQ(' ', at(2, 0));
  EXPECT_EQ(cell_wide, cell(2, 1).kind);
  EXPECT_EQ(cell_wide_right, cell(2, 2).kind);
}

TEST_F(ConsoleChars, AFullStoreShowsTheLetterWithoutItsMarks) {
  std::string many;
  // 112 marks on two letters make 224 pairs; those that compose, such as x with U+0308, need no
  // place in the store.
  for (uint32_t mark = 0x300; mark < 0x370; ++mark)
    for (char base : {'q', 'x'}) {
      char utf8[4];
      many += base;
      many.append(utf8, static_cast<size_t>(utf8_encode(mark, utf8)));
    }
  for (size_t at = 0, row = 0; at < many.size(); ++row) {
    set_cursor(static_cast<int>(row % 25), 0);
    // A pair is 3 bytes, one for the letter and two for the mark, so 60 bytes hold 20 whole pairs
    // and no cut parts a letter from its mark.
    size_t piece = std::min<size_t>(many.size() - at, 60);
    write_chars(many.data() + at, piece, 80, 0x07);
    at += piece;
  }
  EXPECT_EQ(cluster_store_max, console_grid().clusters);
  // U+036F is the loop's last mark, so its pair with q came when the store was already full and
  // was not kept.
  write(24, 0, "q\xCD\xAF");
  EXPECT_EQ(cell_char, cell(24, 0).kind);
  EXPECT_EQ('q', cell(24, 0).ch);
}
