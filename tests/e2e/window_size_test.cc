// Windows around the smallest the shell draws in: 80x24 shows the grid without its last row,
// anything smaller shows the notice, and there no key but Escape and Ctrl+Z does anything.
#include <signal.h>

#include <string>

#include "shell_session.h"

namespace {

// White on blue, so the menu's colours, the terminal's own and the bar all differ.
constexpr char menu[] =
    "SET COLOR FOREGRND 15\nSET COLOR BACKGRND 1\n5 \"Alpha\" \"scripted_child a\"\n"
    "6 \"Beta\" \"scripted_child b\"\n0 \"Quit\"\n";
constexpr int normal_attr = 0x1F;
constexpr int bar_attr = 0x79;
constexpr char notice[] = "terminal too small: need 80x24";

struct WindowSize : ShellSession {
  void start_sized(int rows, int cols) {
    pty_options o = options();
    o.rows = rows;
    o.cols = cols;
    start(o);
  }
  // Until the menu is up, in raw mode, with the bar on this row.
  bool bar_on(int row) {
    return pty_wait_until(&s, [&] {
      return pty_row(&s, 5).find("Alpha") != std::string::npos &&
             pty_attr(&s, row, 50) == bar_attr && !terminal_cooked(s);
    });
  }
  // Until the notice is up, in raw mode, and nothing else is on the screen.
  bool notice_alone() {
    return pty_wait_until(&s, [&] {
      std::string screen = pty_screen(&s);
      return screen.find(notice) != std::string::npos &&
             screen.find_first_not_of(" \n") == screen.find(notice) &&
             screen.find_last_not_of(" \n") + 1 == screen.find(notice) + sizeof notice - 1 &&
             !terminal_cooked(s);
    });
  }
};

}  // namespace

// The picture and the box end at row 22 and the cursor parks on row 23: a window of 24 rows
// holds everything that is ever drawn.
TEST_F(WindowSize, GridFromEightyByTwentyFourNoticeBelow) {
  write_menu(menu);
  static const struct {
    int rows, cols;
    bool grid;
  } cases[] = {{25, 80, true},  {24, 80, true},  {30, 100, true},
               {23, 80, false}, {24, 79, false}, {23, 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows);
    start_sized(c.rows, c.cols);
    if (!c.grid) {
      ASSERT_TRUE(notice_alone()) << pty_screen(&s);
      escape_ends_cleanly();
      continue;
    }
    ASSERT_TRUE(bar_on(5)) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, pty_screen(&s).find("too small"));
    EXPECT_EQ(0x2554u, pty_char(&s, 0, 0));    // the picture's frame, top
    EXPECT_EQ(0x255Au, pty_char(&s, 22, 0));   // and bottom
    EXPECT_EQ(0x255Du, pty_char(&s, 17, 76));  // the box's bottom corner
    EXPECT_NE(std::string::npos, pty_row(&s, 21).find("Velmora"));
    for (int col = 0; col < 80; ++col) {
      EXPECT_EQ(' ', pty_char(&s, 23, col)) << col;
      EXPECT_EQ(normal_attr, pty_attr(&s, 23, col)) << col;
    }
    int row = -1, col = -1;
    pty_cursor(&s, &row, &col);
    EXPECT_EQ(5, row);
    EXPECT_EQ(50, col);
    escape_ends_cleanly();
  }
}

TEST_F(WindowSize, ResizedBetweenTwentyThreeAndTwentyFourRows) {
  write_menu(menu);
  start_sized(24, 80);
  ASSERT_TRUE(bar_on(5)) << pty_screen(&s);
  pty_resize(&s, 23, 80);
  ASSERT_TRUE(notice_alone()) << pty_screen(&s);
  pty_resize(&s, 24, 80);
  ASSERT_TRUE(bar_on(5)) << pty_screen(&s);
  EXPECT_EQ(0x255Au, pty_char(&s, 22, 0));
  escape_ends_cleanly();
}

// While the notice shows the user sees no menu, so no key may choose or move anything: each
// beeps. Ctrl+Z still suspends, and once the window is large enough the menu is as it was.
TEST_F(WindowSize, KeysInATooSmallWindowOnlyBeep) {
  write_menu(menu);
  start_sized(23, 80);
  ASSERT_TRUE(notice_alone()) << pty_screen(&s);
  int bells = 0;
  for (const char* key : {"\r", "\x1b[B", "b", "\t", " ", "\x1b[F", "q", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(key));
    pty_send(&s, key);
    ++bells;
    ASSERT_TRUE(pty_wait_until(&s, [&] { return s.bells == bells; })) << s.bells;
  }
  // Ctrl+Z: in the harness the stop is discarded at once; the notice is drawn again, no bell.
  size_t mark = s.output.size();
  pty_send(&s, "\x1a");
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.output.find(notice, mark) != std::string::npos; }));
  EXPECT_NE(std::string::npos, s.output.find("\x1b[?25h", mark));  // cursor shown for the stop
  ASSERT_TRUE(notice_alone()) << pty_screen(&s);
  EXPECT_EQ(bells, s.bells);
  EXPECT_EQ("", log()) << "a key ran an item";
  pty_resize(&s, 24, 80);
  ASSERT_TRUE(bar_on(5)) << "a key moved the bar: " << pty_screen(&s);
  EXPECT_EQ(1u, exchange_files().size()) << "the shell ended";
  EXPECT_EQ(bells, s.bells);
  // Escape leaves from the notice too: the user is never trapped.
  pty_resize(&s, 23, 80);
  ASSERT_TRUE(notice_alone()) << pty_screen(&s);
  escape_ends_cleanly();
}
