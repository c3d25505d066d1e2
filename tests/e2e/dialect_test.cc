// Each terminal in its own dialect, on real terminfo entries: the shell sends only strings the
// entry lists, draws the menu in explicit colours (plain and reverse where there are none),
// refuses printing terminals, and leaves with one Escape.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "dialect_run.h"
#include "entry_screen.h"
#include "process_run.h"
#include "pty_harness.h"

namespace {

struct Dialect : testing::Test {
  std::string dir;
  void SetUp() override {
    dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    write_file(dir + "/menu.asc", dialect_menu);
  }
  void TearDown() override { remove_tree(dir); }

  // The shell on term with the menu up, or the test fails.
  void menu_up(dialect_run* r, const std::string& term,
               const std::vector<std::string>& options = {}) {
    dialect_start(r, dir, term, "C.UTF-8", options);
    ASSERT_EQ(dialect_menu_up, r->verdict) << r->why;
  }
};

// The menu's rows: the bar starts on the first label, the frame's top left corner is at 2, 46.
constexpr int bar_row = 5, item_row = 6, frame_row = 2, frame_col = 46, label_col = 50;

}  // namespace

// The check itself sees a string the entry lacks, a joined SGR it does not, and text.
TEST_F(Dialect, TheByteCheckKnowsWhatEachEntryLists) {
  static const struct {
    const char* term;
    const char* out;
    bool listed;
  } cases[] = {
      {"vt52", "\x1bY  text\x1bH\x1bJ", true},
      {"vt52", "\x1b[m", false},                 // no sgr0
      {"hp2621", "\x1b[3C", false},              // no cuf
      {"xterm", "\x1b(B\x1b[0;1;31;44m", true},  // sgr0, bold and two colours joined
      {"xterm", "\x1b[0;5m", false},             // blink is not one the shell may send
      {"xterm", "\x1b[?1000h\x1b[?1006h", true},
      {"xterm-vt52", "\x1b[?1000h", false},  // no mouse in the entry
      {"adm3a", "\x1a\x0c\x1b= !x", true},   // clear, cuf1, cup
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.term << " " << escaped_bytes(c.out));
    listed_strings l;
    ASSERT_EQ(1, listed_strings_load(c.term, 25, 80, &l));
    EXPECT_EQ(c.listed, unlisted_bytes(l, c.out).empty()) << unlisted_bytes(l, c.out);
  }
}

// Started and left with one Escape, every byte one the entry lists: without sgr0 (adm3a, vt52),
// without cuf (hp2621, vt52, adm3a: cuf1 or cup instead), without clear (avatar; ansi+cup has
// no erase at all), without colour (vt100), without a mouse (xterm-vt52). A printing terminal
// is refused as one that cannot place the cursor is; an unknown one gets the built-in set.
TEST_F(Dialect, EveryEntryGetsOnlyWhatItLists) {
  static const struct {
    const char* term;
    int verdict;
    const char* reason;  // for a refused one
  } cases[] = {
      {"adm3a", dialect_left, ""},
      {"vt52", dialect_left, ""},
      {"hp2621", dialect_left, ""},
      {"vt100", dialect_left, ""},
      {"screen", dialect_left, ""},
      {"xterm-vt52", dialect_left, ""},
      {"avatar", dialect_left, ""},
      {"ansi+cup", dialect_left, ""},
      {"ctrm", dialect_left, ""},  // colour strings that depend on earlier ones: left out
      {"f100", dialect_left, ""},  // a %% in a string is one %
      {"tty33", dialect_refused, "is a printing terminal"},
      {"lpr", dialect_refused, "is a printing terminal"},
      {"dumb", dialect_refused, "cannot place the cursor"},
      {"hp2640a", dialect_left, ""},  // no cup: a row address and a column address instead
      {"ibm327x", dialect_refused, "cannot place the cursor"},  // generic, but it has a screen
      {"no-such-terminal", dialect_left, ""},
  };
  for (const char* lang : {"C.UTF-8", "C"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.term << " LANG=" << lang);
      dialect_run r;
      dialect_start(&r, dir, c.term, lang);
      dialect_leave(&r);
      EXPECT_EQ(c.verdict, r.verdict) << r.why;
      EXPECT_EQ(c.reason, r.why);
    }
  }
}

// Without colour the items and the frame are plain and the bar alone is reverse video, whatever
// colours the file or the options ask for; nothing is bold.
TEST_F(Dialect, WithoutColourTheBarAloneIsReverse) {
  const std::vector<std::string> colours[] = {{}, {"-F14", "-B1"}, {"-F15"}, {"-F0", "-B7"}};
  for (const auto& options : colours) {
    SCOPED_TRACE(testing::Message() << options.size() << " options");
    dialect_run r;
    menu_up(&r, "vt100", options);
    ASSERT_TRUE(pty_wait_text(&r.s, "Zebra"));
    for (int col = label_col; col < label_col + 5; ++col) {
      pty_style bar = pty_cell_style(&r.s, bar_row, col),
                item = pty_cell_style(&r.s, item_row, col);
      EXPECT_TRUE(bar.reverse) << col;
      EXPECT_FALSE(bar.bold) << col;
      EXPECT_FALSE(item.reverse) << col;
      EXPECT_FALSE(item.bold) << col;
    }
    pty_style frame = pty_cell_style(&r.s, frame_row, frame_col);
    EXPECT_FALSE(frame.reverse);
    EXPECT_FALSE(frame.bold);
    EXPECT_FALSE(pty_cell_style(&r.s, 20, 2).reverse) << "the picture's background";
    dialect_leave(&r);
    EXPECT_EQ(dialect_left, r.verdict) << r.why;
  }
}

// Every cell of the menu screen is sent in colours, light grey on black too, so a light-theme
// terminal shows the menu as the PC did; the terminal's own colours come back at the end.
TEST_F(Dialect, EveryMenuCellInExplicitColoursTheDefaultOnesAfter) {
  for (const char* term : {"xterm-256color", "screen"}) {
    SCOPED_TRACE(term);
    dialect_run r;
    menu_up(&r, term);
    ASSERT_TRUE(pty_wait_until(&r.s, [&] { return pty_attr(&r.s, bar_row, label_col) == 0x70; }));
    int defaults = 0;
    for (int row = 0; row < 24; ++row)
      for (int col = 0; col < 80; ++col) {
        pty_style st = pty_cell_style(&r.s, row, col);
        defaults += st.default_fg || st.default_bg;
      }
    EXPECT_EQ(0, defaults) << pty_screen(&r.s);
    EXPECT_EQ(0x07, pty_attr(&r.s, item_row, label_col));
    dialect_leave(&r);
    ASSERT_EQ(dialect_left, r.verdict) << r.why;
    for (int row = 0; row < 25; row += 6) {
      pty_style st = pty_cell_style(&r.s, row, 40);
      EXPECT_TRUE(st.default_fg && st.default_bg) << "row " << row;
    }
    EXPECT_EQ(std::string(80, ' '), pty_row(&r.s, bar_row));
  }
}

// A terminal with no clear, no ed and no el is blanked at the end all the same, with blanks.
TEST_F(Dialect, AScreenWithoutClearIsBlankedAtTheEnd) {
  dialect_run r;
  menu_up(&r, "ansi+cup");
  dialect_leave(&r);
  ASSERT_EQ(dialect_left, r.verdict) << r.why;
  EXPECT_EQ(std::string(80 * 25, ' '), [&] {
    std::string all;
    for (int row = 0; row < 25; ++row) all += pty_row(&r.s, row);
    return all;
  }());
  int row = -1, col = -1;
  pty_cursor(&r.s, &row, &col);
  EXPECT_EQ(0, row);
  EXPECT_EQ(0, col);
}

// The bell is the entry's own: a letter no label starts with rings it, where there is one.
TEST_F(Dialect, TheBellIsTheEntrysOwn) {
  static const struct {
    const char* term;
    int bells;
  } cases[] = {{"xterm-256color", 1}, {"ansi+cup", 0}, {"vt100-vb", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    dialect_run r;
    menu_up(&r, c.term);
    pty_send(&r.s, "q");  // no label begins with q; the Escape after it is read after it
    dialect_leave(&r);
    EXPECT_EQ(dialect_left, r.verdict) << r.why;
    EXPECT_EQ(c.bells, r.s.bells);
  }
}

// The ways out that do not go through Escape send only what the entry lists as well: a signal
// that ends the shell, and a crash, whose restore is made ready at the start.
TEST_F(Dialect, EveryWayOutSendsOnlyWhatTheEntryLists) {
  for (const char* term : {"vt52", "adm3a", "avatar", "hp2621", "xterm-vt52"}) {
    for (int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
      SCOPED_TRACE(testing::Message() << term << " signal " << sig);
      dialect_run r;
      menu_up(&r, term);
      kill(r.s.pid, sig);
      ASSERT_TRUE(pty_wait_exit(&r.s));
      EXPECT_EQ(sig, pty_exit_signal(&r.s));
      EXPECT_TRUE(pty_same_modes(r.s.start_modes, r.s.end_modes));
      EXPECT_EQ("", unlisted_bytes(r.listed, r.s.output));
    }
  }
}

// On entries the emulated terminal does not speak the menu lands where it belongs all the same:
// placed by cup, or by a row and a column address (hp2640a); where an attribute takes a cell
// (tvi925, tvi912) none is sent, so neither the labels nor the box's right edge move. Where the
// bar has no look (no colour, reverse or standout: adm3a, vt52, and the cookie terminals now),
// a '>' in the column before its label marks it, and moves with it.
TEST_F(Dialect, TheMenuLandsInPlaceAndTheBarIsMarkedWhereItHasNoLook) {
  static const struct {
    const char* term;
    bool marked;
  } cases[] = {{"adm3a", true},  {"vt52", true},   {"hp2640a", false},
               {"tvi925", true}, {"tvi912", true}, {"vt100", false}};
  for (const char* lang : {"C", "C.UTF-8"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.term << " LANG=" << lang);
      entry_screen e;
      ASSERT_EQ(1, entry_screen_load(c.term, 25, 80, &e));
      dialect_run r;
      dialect_start(&r, dir, c.term, lang);
      ASSERT_EQ(dialect_menu_up, r.verdict) << r.why;
      // The marker column of the three label rows, as the bar sits on the row of index bar.
      auto shows_bar_on = [&](int bar) {
        return pty_wait_until(&r.s, [&] {
          entry_screen_show(&e, r.s.output);
          for (int i = 0; i < 3; ++i) {
            const char* want = c.marked && i == bar ? ">" : " ";
            if (entry_screen_row(e, bar_row + i, label_col - 1, 1) != want) return false;
          }
          return true;
        });
      };
      ASSERT_TRUE(shows_bar_on(0)) << [&] {
        std::string all;
        for (int row = 0; row < 25; ++row) all += entry_screen_row(e, row) + "\n";
        return all;
      }();
      EXPECT_EQ("", e.unknown);
      const char* labels[] = {"Alpha", "Beta ", "Zebra"};
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(labels[i], entry_screen_row(e, bar_row + i, label_col, 5))
            << entry_screen_row(e, bar_row + i);
      }
      // The box's right edge stays in its column on every row, the bar's included.
      std::string edge = entry_screen_row(e, item_row, 76, 1);
      EXPECT_NE(" ", edge);
      EXPECT_EQ(edge, entry_screen_row(e, bar_row, 76, 1));
      EXPECT_NE(" ", entry_screen_row(e, frame_row, frame_col, 1));
      pty_send(&r.s, "\x1b[B");
      EXPECT_TRUE(shows_bar_on(1));
      dialect_leave(&r);
      EXPECT_EQ(dialect_left, r.verdict) << r.why;
    }
  }
}
