// The lean flush: erasing instead of painting blanks, bridging gaps with the cheapest move,
// one SGR per colour change; every case read back through libvterm, cell by cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "grid_fixture.h"

#include "platform/cp437.h"
#include "pty_harness.h"
#include "term/caps_output.h"
#include "term/grid.h"

namespace {

constexpr char erase_all[] = "\x1b[2J";

struct GridFlush : grid_fixture {
  // What a child might leave behind: every cell written in colours we never use.
  void scribble() {
    pty_feed(&screen, "\x1b[m\x1b[H\x1b[45;33m" + std::string(screen_cells - 1, '#') + "\x1b[m");
    grid_invalidate(&grid);
  }

  // Every cell shows the console's glyph and colours, and the cursor is where the console's is.
  void expect_shows_console(glyph_mode mode = glyph_utf8, bool colours = true) {
    for (int i = 0; i < screen_cells; ++i) {
      int row = i / screen_cols, col = i % screen_cols;
      const screen_cell& c = con.cells[i];
      uint32_t want = mode == glyph_utf8 ? (c.ch == 0 ? ' ' : cp437_to_unicode(c.ch))
                                         : static_cast<unsigned char>(glyph_ascii_char(c.ch));
      ASSERT_EQ(want, pty_char(&screen, row, col)) << "row " << row << " col " << col;
      if (colours) {
        ASSERT_EQ(c.attr, pty_attr(&screen, row, col)) << "row " << row << " col " << col;
      }
    }
    int row = -1, col = -1;
    pty_cursor(&screen, &row, &col);
    EXPECT_EQ(con.row, row);
    EXPECT_EQ(con.col, col);
  }

  // What one flush sends between an A at row 7, column 10 and a B gap cells after it, the
  // rest of the console already on the screen.
  std::string sent_across(int gap) {
    grid_invalidate(&grid);
    flush();
    put(7, 10, "A", 0x1E);
    put(7, 11 + gap, "B", 0x1E);
    std::string out = flush();
    size_t a = out.find('A'), b = out.find('B');
    if (a == std::string::npos || b == std::string::npos || b < a) return "(not sent)";
    return out.substr(a + 1, b - a - 1);
  }

  // The picture and box the shell shows, roughly: a frame, some text, a highlighted label.
  void draw_sample(int attr) {
    clear(attr);
    put(0, 0, "\xC9\xCD\xCD\xCD\xCD\xBB", attr);
    put(3, 50, "Velmora", attr);
    put(5, 50, "Calculator", (attr & 7) * 16 + (attr & 8) + ((attr >> 4) & 7));
    put(21, 10, "one line of text", attr);
    con.row = 5;
    con.col = 50;
  }
};

}  // namespace

TEST_F(GridFlush, FreshScreenIsErasedOnlyWhereTheBlanksComeOutRight) {
  struct {
    bool bce;
    int colours;
    int attr;
    bool erases;
  } cases[] = {
      {false, 8, 0x1E, false},  // no bce: the erase would leave default colours, so paint blanks
      {false, 8, 0x07, false},  // light grey on black is sent as colours too, not the default
      {true, 8, 0x1E, true},    // bce: erase in the background, then send the rest
      {true, 8, 0x07, true},
      {false, 0, 0x1E, true},  // without colours the colours cleared in are plain: erased
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "bce " << k.bce << " colours " << k.colours << " attr " << std::hex << k.attr);
    caps.bce = k.bce;
    caps.colours = k.colours;
    scribble();
    draw_sample(k.attr);
    std::string out = flush();
    EXPECT_EQ(k.erases, out.find(erase_all) != std::string::npos);
    if (k.erases)
      EXPECT_LT(out.size(), 200u);
    else
      EXPECT_GT(out.size(), 1900u);
    expect_shows_console(glyph_utf8, k.colours > 0);
  }
}

TEST_F(GridFlush, ClearingAKnownFullScreenErasesInsteadOfSendingBlanks) {
  for (int i = 0; i < screen_cells; ++i)
    con.cells[i] = {static_cast<unsigned char>('a' + i % 26), static_cast<unsigned char>(0x1F)};
  flush();
  caps.bce = true;  // so that an erase leaves the colours asked for
  clear(0x07);      // the shell's last clear, or the one before a child runs
  put(0, 0, "bye", 0x07);
  std::string out = flush();
  EXPECT_NE(std::string::npos, out.find(erase_all));
  EXPECT_LT(out.size(), 40u) << out;
  expect_shows_console();
  // A small change on a known screen is a diff, not an erase.
  put(10, 10, "x", 0x1E);
  out = flush();
  EXPECT_EQ(std::string::npos, out.find(erase_all));
  EXPECT_LT(out.size(), 30u);
  expect_shows_console();
}

TEST_F(GridFlush, ManyChangesOnAKnownFullScreenStayADiffWhenThatIsShorter) {
  for (int i = 0; i < screen_cells; ++i)
    con.cells[i] = {static_cast<unsigned char>('a' + i % 26), static_cast<unsigned char>(0x1F)};
  flush();
  // Two rows change (more than would make an erase worth trying), the rest of the full screen
  // stays: an erase would have to send all of it again.
  put(7, 0, std::string(screen_cols, 'x').c_str(), 0x1F);
  put(8, 0, std::string(screen_cols, 'y').c_str(), 0x1F);
  std::string out = flush();
  EXPECT_EQ(std::string::npos, out.find(erase_all));
  EXPECT_LT(out.size(), 200u);
  expect_shows_console();
}

TEST_F(GridFlush, GapsBetweenChangesTakeTheCheapestWay) {
  struct {
    int gap;              // unchanged cells between the two changed ones
    const char* between;  // what is sent between them
  } cases[] = {
      {1, " "},          // one space is shorter than any move
      {3, "   "},        // three still beat "CSI 3 C"
      {40, "\x1b[40C"},  // a move right is shorter than an absolute move
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.gap);
    clear(0x1E);
    EXPECT_EQ(k.between, sent_across(k.gap));
    expect_shows_console();
  }
}

// Without cuf the move right is cuf1 again and again, or the cursor address where that is
// shorter; without either, the address alone. Never the ANSI move the entry lacks.
TEST_F(GridFlush, WithoutCufTheGapIsCrossedWithWhatTheEntryHas) {
  static const struct {
    const char* name;
    const char* cuf1;
    int gap;
    const char* between;
  } cases[] = {
      {"cuf1", "\x1b[C", 2, "\x1b[C\x1b[C"},  // the gap's cells are in other colours
      {"cuf1", "\x1b[C", 40, "\x1b[8;52H"},
      {"neither", "", 2, "\x1b[8;14H"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " gap " << k.gap);
    caps = term_caps_ansi();
    caps.from_terminfo = true;  // an entry of its own, whose cursor address is the ANSI one
    caps.cuf.clear();
    caps.cuf_ansi = false;
    caps.cuf1 = k.cuf1;
    clear(0x1E);
    put(7, 11, std::string(static_cast<size_t>(k.gap), 'x').c_str(), 0x70);
    EXPECT_EQ(k.between, sent_across(k.gap));
    expect_shows_console();
  }
}

TEST_F(GridFlush, GapCellsAreSentAgainOnlyInTheirOwnColours) {
  clear(0x1E);
  put(9, 20, "xyz", 0x1E);
  put(9, 30, "hi", 0x70);  // a highlighted stretch
  flush();
  // Unchanged text in the current colours between two changes is cheaper sent again...
  put(9, 19, "<", 0x1E);
  put(9, 23, ">", 0x1E);
  std::string out = flush();
  EXPECT_NE(std::string::npos, out.find("<xyz>"));
  expect_shows_console();
  // ...but a stretch in other colours must be stepped over, or it would change colour.
  put(9, 29, "[", 0x1E);
  put(9, 32, "]", 0x1E);
  flush();
  expect_shows_console();
  EXPECT_EQ(0x70, pty_attr(&screen, 9, 30));
  EXPECT_EQ(0x70, pty_attr(&screen, 9, 31));
}

TEST_F(GridFlush, LargerTerminalWithBceErasesTheBorderArea) {
  pty_close(&screen);
  screen = pty_session{};
  pty_screen_only(&screen, 30, 100);
  grid.rows = 30;
  grid.cols = 100;
  caps.bce = true;
  clear(0x1E);
  std::string out = flush();
  EXPECT_NE(std::string::npos, out.find("\x1b[K"));
  EXPECT_NE(std::string::npos, out.find("\x1b[J"));
  EXPECT_LT(out.size(), 400u);
  EXPECT_EQ(0x1E, pty_attr(&screen, 24, 79));
  EXPECT_EQ(0x17, pty_attr(&screen, 0, 80));
  EXPECT_EQ(0x17, pty_attr(&screen, 24, 99));
  EXPECT_EQ(0x17, pty_attr(&screen, 25, 0));
  EXPECT_EQ(0x17, pty_attr(&screen, 29, 99));
  EXPECT_EQ("", flush());
}

TEST_F(GridFlush, OneColourChangeIsOneSgrSequence) {
  std::string out;
  put_attr(&out, caps, -1, 0x1E);  // reset, bold, foreground and background
  EXPECT_EQ("\x1b[0;1;33;44m", out);
  out.clear();
  put_attr(&out, caps, 0x1E, 0x07);
  EXPECT_EQ("\x1b[0;37;40m", out);  // light grey on black is colours like any other
  out.clear();
  put_attr(&out, caps, 0x07, attr_default);
  EXPECT_EQ("\x1b[m", out);  // alone, the reset keeps its short form
  setenv("TERM", "xterm-256color", 1);
  term_caps xterm;
  ASSERT_EQ(0, term_caps_load(&xterm));
  out.clear();
  put_attr(&out, xterm, -1, 0x1F);
  EXPECT_EQ(1u, static_cast<size_t>(std::count(out.begin(), out.end(), 'm'))) << out;
}

// Random screens flushed one after another, the way the shell draws: sparse changes, full
// clears, a child scribbling, on several terminal descriptions. Any wrong move, colour or
// skipped cell shows up as a cell that reads back wrong.
TEST_F(GridFlush, RandomFlushesKeepTheScreenExact) {
  const unsigned char glyphs[] = {' ', 0, 'a', '*', 0xCD, 0xBA, 0xC9, 0xDB, 0xB0, 0x82};
  const unsigned char attrs[] = {0x07, 0x1F, 0x1E, 0x70, 0x4F, 0x08, 0x0F, 0x17, 0x71};
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int setup = 0; setup < 4; ++setup) {
    caps = term_caps_ansi();
    caps.bce = setup == 1;
    if (setup == 2) {
      setenv("TERM", "xterm-256color", 1);
      ASSERT_EQ(0, term_caps_load(&caps));
    }
    glyph_mode mode = setup == 3 ? glyph_ascii : glyph_utf8;
    grid = term_grid{};
    scribble();
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(testing::Message() << "setup " << setup << " round " << round);
      int what = pick(10);
      if (what == 0) clear(attrs[pick(9)]);
      if (what == 1) scribble();
      int changes = what < 5 ? 1 + pick(8) : 1 + pick(400);
      int run_attr = attrs[pick(9)];
      for (int i = 0; i < changes; ++i) {
        int at = pick(screen_cells);
        int len = 1 + pick(12);
        for (int j = at; j < std::min(at + len, screen_cells); ++j)
          con.cells[j] = {glyphs[pick(10)],
                          static_cast<unsigned char>(pick(3) ? run_attr : attrs[pick(9)])};
      }
      con.row = pick(screen_rows);
      con.col = pick(screen_cols);
      flush(mode);
      expect_shows_console(mode);
      if (HasFatalFailure()) break;
    }
  }
}
