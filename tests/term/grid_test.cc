// The grid flush: only changed cells sent, full repaints after invalidation, the border, the
// too-small notice, colours and glyphs as a terminal (libvterm) shows them.
#include "term/grid.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "grid_fixture.h"
#include "platform/cp437.h"
#include "pty_harness.h"
#include "term/caps_output.h"

namespace {

struct TermGrid : grid_fixture {
  void resize(int rows, int cols) {
    pty_close(&screen);
    screen = pty_session{};
    pty_screen_only(&screen, rows, cols);
    grid.rows = rows;
    grid.cols = cols;
    grid_invalidate(&grid);
  }
};

}  // namespace

TEST_F(TermGrid, SendsOnlyChangedCellsThenNothing) {
  clear(0x1E);
  put(2, 46, "\xC9\xCD\xCD\xBB", 0x1E);
  std::string first = flush();
  EXPECT_GT(first.size(), 2000u);  // the first flush paints every cell
  EXPECT_EQ(0x2554u, pty_char(&screen, 2, 46));
  EXPECT_EQ(0x1E, pty_attr(&screen, 2, 46));
  EXPECT_EQ(0x1E, pty_attr(&screen, 24, 79));
  EXPECT_EQ("", flush());  // nothing changed, cursor in place: no output at all

  put(5, 50, "Calc", 0x69);
  con.row = 5;
  con.col = 50;
  std::string second = flush();
  EXPECT_LT(second.size(), 40u) << second;
  EXPECT_EQ(std::string::npos, second.find("\xE2\x95\x94"));  // the box is not sent again
  EXPECT_EQ('C', pty_char(&screen, 5, 50));
  EXPECT_EQ(0x69, pty_attr(&screen, 5, 53));
  EXPECT_EQ(0x1E, pty_attr(&screen, 5, 54));
  int row = -1, col = -1;
  pty_cursor(&screen, &row, &col);
  EXPECT_EQ(5, row);
  EXPECT_EQ(50, col);
}

TEST_F(TermGrid, InvalidateRepaintsEverythingFromTheBackBuffer) {
  clear(0x17);
  put(10, 0, "left", 0x17);
  flush();
  // A child scribbles over the screen; after invalidation one flush restores every cell.
  pty_feed(&screen, "\x1b[m\x1b[H\x1b[2Jchild output");
  grid_invalidate(&grid);
  std::string out = flush();
  EXPECT_GT(out.size(), 2000u);
  EXPECT_EQ("left", pty_row(&screen, 10).substr(0, 4));
  EXPECT_EQ(' ', pty_char(&screen, 0, 0));
  EXPECT_EQ(0x17, pty_attr(&screen, 0, 0));
}

TEST_F(TermGrid, LargerTerminalGetsTheBorderColourAround) {
  resize(30, 100);
  clear(0x1E);
  flush();
  EXPECT_EQ(0x1E, pty_attr(&screen, 0, 79));
  EXPECT_EQ(0x17, pty_attr(&screen, 0, 80));
  EXPECT_EQ(0x17, pty_attr(&screen, 29, 0));
  EXPECT_EQ(0x17, pty_attr(&screen, 29, 99));
  EXPECT_EQ("", flush());
  clear(0x40);
  flush();
  EXPECT_EQ(0x47, pty_attr(&screen, 3, 99));
  // Black border on the default colours: the terminal's own background.
  clear(0x07);
  flush();
  EXPECT_EQ(0x07, pty_attr(&screen, 27, 5));
}

TEST_F(TermGrid, TooSmallShowsTheNoticeThenTheGridAgain) {
  clear(0x1E);
  put(0, 0, "TOPLEFT", 0x1E);
  resize(20, 60);
  std::string out = flush();
  EXPECT_NE(std::string::npos, pty_row(&screen, 10).find(too_small_notice));
  EXPECT_EQ(15, static_cast<int>(pty_row(&screen, 10).find(too_small_notice)));
  EXPECT_EQ(std::string::npos, pty_screen(&screen).find("TOPLEFT"));
  EXPECT_EQ("", flush());  // shown once, not redrawn on every flush
  resize(25, 80);
  flush();
  EXPECT_EQ("TOPLEFT", pty_row(&screen, 0).substr(0, 7));
  EXPECT_EQ(std::string::npos, pty_screen(&screen).find(too_small_notice));
  // Narrower than the notice itself: cut, never wrapped.
  resize(5, 10);
  flush();
  EXPECT_EQ("terminal t", pty_row(&screen, 2));
}

// A terminal of 24 rows shows the grid but its last row, which the shell never draws on; so
// 80x24 is the smallest size without the notice, and 79 columns or 23 rows get it.
TEST_F(TermGrid, TwentyFourRowsDropTheLastGridRow) {
  clear(0x1E);
  put(0, 0, "TOP", 0x1E);
  put(23, 0, "ROW23", 0x1E);
  put(24, 0, "ROW24", 0x1E);
  con.row = 24;  // a cursor on the dropped row stays on the screen
  con.col = 5;
  resize(24, 80);
  std::string out = flush();
  EXPECT_EQ(std::string::npos, pty_screen(&screen).find(too_small_notice));
  EXPECT_EQ("TOP", pty_row(&screen, 0).substr(0, 3));
  EXPECT_EQ("ROW23", pty_row(&screen, 23).substr(0, 5));
  EXPECT_EQ(std::string::npos, out.find("ROW24"));
  EXPECT_EQ(0x1E, pty_attr(&screen, 23, 79));
  int row = -1, col = -1;
  pty_cursor(&screen, &row, &col);
  EXPECT_EQ(23, row);
  EXPECT_EQ(5, col);
  put(24, 10, "MORE", 0x1E);
  EXPECT_EQ("", flush()) << "the dropped row is never sent";
  // Where writing the bottom-right cell scrolls, that cell is now the one of row 23.
  caps.last_cell_scrolls = true;
  put(23, 79, "Z", 0x1E);
  put(23, 78, "Y", 0x1E);
  out = flush();
  EXPECT_NE(std::string::npos, out.find('Y'));
  EXPECT_EQ(std::string::npos, out.find('Z'));
  for (int rows : {23, 24}) {
    for (int cols : {79, 80}) {
      resize(rows, cols);
      flush();
      bool notice = rows < 24 || cols < 80;
      EXPECT_EQ(notice,
                pty_screen(&screen).find("terminal too small: need 80x24") != std::string::npos)
          << cols << "x" << rows;
    }
  }
}

TEST_F(TermGrid, EveryAttributeShowsItsColours) {
  for (int attr = 0; attr < 0x80; ++attr) {
    con.cells[attr] = {'x', static_cast<unsigned char>(attr)};
  }
  flush();
  for (int attr = 0; attr < 0x80; ++attr) {
    // Equal colours still read back as the attribute asked for.
    EXPECT_EQ(attr, pty_attr(&screen, attr / 80, attr % 80)) << std::hex << attr;
  }
}

TEST_F(TermGrid, SixteenColourTerminalUsesBrightColoursNotBold) {
  setenv("TERM", "xterm-256color", 1);
  ASSERT_EQ(0, term_caps_load(&caps));
  EXPECT_EQ(16, caps.colours);
  for (int attr = 0; attr < 0x80; ++attr) con.cells[attr] = {'x', static_cast<unsigned char>(attr)};
  std::string out = flush();
  EXPECT_EQ(std::string::npos, out.find("\x1b[1m"));
  for (int attr = 0; attr < 0x80; ++attr)
    EXPECT_EQ(attr, pty_attr(&screen, attr / 80, attr % 80)) << std::hex << attr;
}

// After a write to the last column the terminal may have wrapped or be waiting to: the cursor is
// unknown, so the next move is an absolute one and lands where it should.
TEST_F(TermGrid, AfterTheLastColumnTheCursorIsPlacedAfresh) {
  static const struct {
    int row, col;  // where the console cursor is after the write
  } cases[] = {{3, 79}, {3, 78}, {4, 0}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    clear(0x1E);
    grid_invalidate(&grid);
    flush();
    put(3, 79, "Z", 0x1E);
    con.row = c.row;
    con.col = c.col;
    flush();
    EXPECT_EQ('Z', static_cast<char>(pty_char(&screen, 3, 79)));
    int row = -1, col = -1;
    pty_cursor(&screen, &row, &col);
    EXPECT_EQ(c.row, row);
    EXPECT_EQ(c.col, col);
    // The next flush starts from there.
    put(c.row, c.col, "*", 0x1E);
    flush();
    EXPECT_EQ('*', static_cast<char>(pty_char(&screen, c.row, c.col)));
  }
}

// Without colour: the colours the screen was cleared in plain (frame, labels, picture), the bar
// in reverse video, nothing bold; when the screen is cleared in other colours, those are plain.
TEST_F(TermGrid, WithoutColourOnlyTheBarStandsOut) {
  caps.colours = 0;
  clear(0x1E);
  put(2, 46, "\xC9\xCD\xBB", 0x1E);
  put(5, 50, "Bar", 0x69);
  put(6, 50, "Item", 0x1E);
  flush();
  for (int col = 50; col < 53; ++col) {
    EXPECT_TRUE(pty_cell_style(&screen, 5, col).reverse) << col;
    EXPECT_FALSE(pty_cell_style(&screen, 6, col).reverse) << col;
    EXPECT_FALSE(pty_cell_style(&screen, 6, col).bold) << col;
  }
  EXPECT_FALSE(pty_cell_style(&screen, 2, 46).reverse);
  EXPECT_FALSE(pty_cell_style(&screen, 20, 10).reverse);
  con.clear_attr = 0x69;  // the same cells, cleared in the bar's colours: now they are plain
  flush();
  EXPECT_FALSE(pty_cell_style(&screen, 5, 50).reverse);
  EXPECT_TRUE(pty_cell_style(&screen, 6, 50).reverse);
  // Around the grid of a larger window, the border is plain too.
  resize(30, 100);
  flush();
  EXPECT_FALSE(pty_cell_style(&screen, 0, 90).reverse);
  EXPECT_FALSE(pty_cell_style(&screen, 28, 5).reverse);
  EXPECT_TRUE(pty_cell_style(&screen, 6, 50).reverse);
}

// Where the bar has no look at all, a marker in the blank before it shows where it is: drawn
// with the bar, erased when it moves on, never over a cell that is not a blank.
TEST_F(TermGrid, WithoutAnyLookTheBarIsMarkedBeforeItsLabel) {
  caps.colours = 0;
  caps.standout.clear();
  clear(0x1E);
  put(5, 50, "Bar", 0x69);
  put(6, 50, "Item", 0x1E);
  put(7, 49, "xBusy", 0x1E);
  put(7, 50, "Busy", 0x69);
  put(8, 0, "Edge", 0x69);
  flush();
  EXPECT_EQ(">Bar ", pty_row(&screen, 5).substr(49, 5));
  EXPECT_EQ(" Item", pty_row(&screen, 6).substr(49, 5));
  EXPECT_EQ("xBusy", pty_row(&screen, 7).substr(49, 5)) << "only a blank becomes the marker";
  EXPECT_EQ("Edge", pty_row(&screen, 8).substr(0, 4));
  EXPECT_EQ(' ', pty_row(&screen, 7)[79])
      << "a bar at a row's start is not marked on the row above";
  EXPECT_FALSE(pty_cell_style(&screen, 5, 50).reverse);
  put(5, 50, "Bar", 0x1E);
  put(6, 50, "Item", 0x69);
  flush();
  EXPECT_EQ(" Bar ", pty_row(&screen, 5).substr(49, 5));
  EXPECT_EQ(">Item", pty_row(&screen, 6).substr(49, 5));
  // Repainted from nothing, the marker is where the bar is.
  grid_invalidate(&grid);
  flush();
  EXPECT_EQ(">Item", pty_row(&screen, 6).substr(49, 5));
  EXPECT_EQ("", flush());
  // With a look for the bar there is no marker.
  caps = term_caps_ansi();
  caps.colours = 0;
  grid_invalidate(&grid);
  flush();
  EXPECT_EQ(" Item", pty_row(&screen, 6).substr(49, 5));
  EXPECT_TRUE(pty_cell_style(&screen, 6, 50).reverse);
}

TEST_F(TermGrid, GlyphsNeverSendControlBytes) {
  for (int b = 0; b < 256; ++b) con.cells[b] = {static_cast<unsigned char>(b), 0x07};
  caps.cub1 = "\x1b[D";  // a step left as a sequence too, so that only glyphs are left
  for (glyph_mode mode : {glyph_utf8, glyph_lines, glyph_ascii}) {
    grid_invalidate(&grid);
    std::string out;
    grid_render(&grid, con, caps, mode, &out);
    // Strip the escape sequences; what is left must be printable.
    for (size_t i = 0; i < out.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      if (c == 0x1b) {
        ++i;
        if (out[i] == '[')
          while (++i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e)) {
          }
        continue;
      }
      EXPECT_GE(c, 0x20) << "mode " << mode << " at " << i;
      EXPECT_NE(c, 0x7f) << "mode " << mode << " at " << i;
    }
  }
  grid_invalidate(&grid);
  flush(glyph_utf8);
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(cp437_to_unicode(b), pty_char(&screen, b / 80, b % 80)) << b;
  EXPECT_EQ(' ', pty_char(&screen, 0, 0));
}

TEST_F(TermGrid, LineDrawingSetDrawsTheBox) {
  clear(0x07);
  put(2, 46, "\xC9\xCD\xBB", 0x07);
  put(3, 46,
      "\xBA"
      "A"
      "\xBA",
      0x07);
  put(4, 46, "\xC7\xC4\xB6", 0x07);
  flush(glyph_lines);
  // libvterm shows the VT100 line set as single-line box glyphs.
  EXPECT_EQ(0x250Cu, pty_char(&screen, 2, 46));
  EXPECT_EQ(0x2500u, pty_char(&screen, 2, 47));
  EXPECT_EQ(0x2510u, pty_char(&screen, 2, 48));
  EXPECT_EQ(0x2502u, pty_char(&screen, 3, 46));
  EXPECT_EQ('A', pty_char(&screen, 3, 47));  // the line set is off again for text
  EXPECT_EQ(0x251Cu, pty_char(&screen, 4, 46));
  EXPECT_EQ(0x2524u, pty_char(&screen, 4, 48));
  // Plain ASCII when the terminal has no line set.
  grid_invalidate(&grid);
  flush(glyph_ascii);
  EXPECT_EQ("+=+", pty_row(&screen, 2).substr(46, 3));
  EXPECT_EQ("|A|", pty_row(&screen, 3).substr(46, 3));
}

namespace {

// Labels with characters beyond ASCII, written through the console as the menu writes them.
struct TermGridChars : TermGrid {
  void SetUp() override {
    TermGrid::SetUp();
    console_reset();
    clear_screen(0x1E);
    set_cursor(2, 46);
    write_text("\xBA", 1, 0x1E);  // the box's left edge, and its right one at column 56
    set_cursor(2, 56);
    write_text("\xBA", 1, 0x1E);
  }
  void TearDown() override { console_reset(); }

  void label(int row, int col, const std::string& text) {
    set_cursor(row, col);
    write_chars(text.data(), text.size(), 22, 0x1E);
    con = console_grid();
  }
};

}  // namespace

// After a wide character or a cluster the next cell is placed by address: a terminal whose
// width table disagrees (here: draws the wide character three columns wide) cannot push what
// follows, the frame least of all.
TEST_F(TermGridChars, AfterAWideCharacterTheNextCellIsPlacedByAddress) {
  label(2, 50, "\xE4\xB8\xADx\xC3\xA9y");
  std::string out;
  grid_render(&grid, con, caps, glyph_utf8, &out);
  size_t wide = out.find("\xE4\xB8\xAD");
  ASSERT_NE(std::string::npos, wide);
  EXPECT_EQ("\x1b[3;53Hx", out.substr(wide + 3, 8)) << testing::PrintToString(out);
  EXPECT_NE(std::string::npos, out.find("x\xC3\xA9y")) << "one-column characters run on";
  std::string disagreeing = out;
  disagreeing.replace(wide, 3, "abc");
  pty_feed(&screen, disagreeing);
  EXPECT_EQ('x', pty_char(&screen, 2, 52));
  EXPECT_EQ(0x2551u, pty_char(&screen, 2, 56));
  // Only what changed is sent again: the bar over the label sends the label, no more.
  label(2, 50, "\xE4\xB8\xADx\xC3\xA9y");
  EXPECT_EQ("", flush());
}

TEST_F(TermGridChars, ClustersAndWideCharactersShowOnTheEmulator) {
  label(2, 47,
        "\xE4\xB8\xAD"
        "q\xCC\x88\xCC\xA3"
        "\xF0\x9F\x8E\x89"
        "e\xCC\x81");
  flush();
  EXPECT_EQ("\xE4\xB8\xAD", pty_cell_text(&screen, 2, 47));
  EXPECT_EQ("q\xCC\x88\xCC\xA3", pty_cell_text(&screen, 2, 49));
  EXPECT_EQ("\xF0\x9F\x8E\x89", pty_cell_text(&screen, 2, 50));
  EXPECT_EQ("\xC3\xA9", pty_cell_text(&screen, 2, 52));
  EXPECT_EQ(0x2551u, pty_char(&screen, 2, 56));
  // A narrow character over a wide one's left half blanks the right half there too.
  set_cursor(2, 47);
  write_text("ab", 2, 0x1E);
  con = console_grid();
  flush();
  EXPECT_EQ('a', pty_char(&screen, 2, 47));
  EXPECT_EQ('b', pty_char(&screen, 2, 48));
}

// In another codeset a character it has goes as its byte there; one it lacks as the code page
// 437 stand-in or '?', a wide one with a blank for its right half; never a UTF-8 byte.
TEST_F(TermGridChars, AnotherCodesetGetsItsOwnBytes) {
  uint32_t latin1[128] = {};
  for (int b = 0xA0; b < 0x100; ++b) latin1[b - 0x80] = static_cast<uint32_t>(b);
  grid.codeset_high = latin1;
  label(3, 50, "\xC3\xA9\xE4\xB8\xAD!\xE2\x96\x91\xE2\x82\xAC");  // é 中 ! ░ €
  std::string out;
  grid_render(&grid, con, caps, glyph_ascii, &out);
  EXPECT_NE(std::string::npos, out.find("\xE9? !#?")) << testing::PrintToString(out);
  EXPECT_EQ(std::string::npos, out.find("\xC3"));
  // Without a codeset table (the C locale): stand-ins only.
  term_grid plain;
  out.clear();
  grid_render(&plain, con, caps, glyph_ascii, &out);
  EXPECT_NE(std::string::npos, out.find("e? !#?")) << testing::PrintToString(out);
}
