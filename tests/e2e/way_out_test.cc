// What the screen holds when the shell hands it on: blank with the cursor top left at every way
// out and before a chosen item runs, whatever the window's size; a fatal exit after a child
// leaves the child's words; a terminal that cannot place the cursor is refused untouched.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "listed_bytes.h"
#include "shell_session.h"

namespace {

// White on blue, so the menu's colours and the terminal's own differ.
constexpr char menu[] =
    "SET COLOR FOREGRND 15\nSET COLOR BACKGRND 1\n5 \"Alpha\" \"scripted_child a\"\n"
    "6 \"Beta\" \"scripted_child b\"\n0 \"Quit\"\n";
constexpr int bar_attr = 0x79;

// An xterm whose sgr0 and clear take more bytes than xterm's own, as many entries' do.
constexpr char long_strings_entry[] =
    "vz-long|an xterm with longer sgr0 and clear,\n"
    "\tuse=xterm-256color, sgr0=\\E(B\\E[m\\E[?5l, clear=\\E[H\\E[2J\\E[3J,\n";

struct WayOut : ShellSession {
  int rows = 25, cols = 80;  // the window's size
  std::string terminfo;      // the hand-made entries, once made

  // In a window of r rows and c columns, on term (nullptr: the harness's xterm-256color).
  void start_sized(int r, int c, const char* term = nullptr) {
    pty_options o = options();
    o.rows = rows = r;
    o.cols = cols = c;
    if (term) {
      if (terminfo.empty()) {
        terminfo = make_temp_dir();
        ASSERT_TRUE(compile_entries(terminfo, long_strings_entry));
      }
      o.env.push_back(std::string("TERM=") + term);
      o.env.push_back("TERMINFO=" + terminfo);
    }
    start(o);
  }
  void TearDown() override {
    ShellSession::TearDown();
    if (!terminfo.empty()) remove_tree(terminfo);
  }
  // Until the menu (or, in a small window, the notice) is up in raw mode.
  bool shell_ready(bool small) {
    return pty_wait_until(&s, [&] {
      bool up = small ? pty_screen(&s).find("too small") != std::string::npos
                      : pty_attr(&s, 5, 50) == bar_attr;
      return up && !terminal_cooked(s);
    });
  }
  // Every cell of the window blank, with the background (and, when fg >= 0, the text colour)
  // given, and the cursor at the top left.
  void expect_blank_home(int bg, int fg) {
    int wrong = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        int attr = pty_attr(&s, r, c);
        bool ok = pty_char(&s, r, c) == ' ' && attr >> 4 == bg && (fg < 0 || (attr & 15) == fg);
        if (!ok && wrong++ < 3) ADD_FAILURE() << "cell " << r << "," << c << " attr " << attr;
      }
    }
    EXPECT_EQ(0, wrong) << pty_screen(&s);
    int row = -1, col = -1;
    pty_cursor(&s, &row, &col);
    EXPECT_EQ(0, row);
    EXPECT_EQ(0, col);
  }
};

enum way { escape_key, quit_item, by_signal };

}  // namespace

// Normal shutdown blanks the screen in light grey on black (the terminal's own colours) and
// puts the cursor home; every other way out leaves the same, in any window.
TEST_F(WayOut, EveryWayOutLeavesTheScreenBlankWithTheCursorHome) {
  write_menu(menu);
  static const struct {
    way how;
    int sig;  // for by_signal; SIGUSR1 ends the shell through the crash handler
    int rows, cols;
    const char* term = nullptr;
  } cases[] = {{escape_key, 0, 25, 80},
               {escape_key, 0, 24, 80},
               {escape_key, 0, 30, 100},
               {escape_key, 0, 20, 60},
               {quit_item, 0, 24, 80},
               {quit_item, 0, 30, 100},
               {by_signal, SIGTERM, 25, 80},
               {by_signal, SIGTERM, 30, 100},
               {by_signal, SIGTERM, 20, 60},
               {by_signal, SIGINT, 24, 80},
               {by_signal, SIGINT, 20, 60},
               {by_signal, SIGHUP, 25, 80},
               {by_signal, SIGHUP, 20, 60},
               {by_signal, SIGUSR1, 25, 80},
               {by_signal, SIGUSR1, 20, 60},
               // Where the terminal's own strings to blank it are longer: a crash blanks it too.
               {escape_key, 0, 25, 80, "vz-long"},
               {by_signal, SIGUSR1, 25, 80, "vz-long"},
               {by_signal, SIGSEGV, 25, 80, "vz-long"},
               {by_signal, SIGTERM, 25, 80, "vz-long"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "way " << c.how << " signal " << c.sig << " in " << c.cols
                                    << "x" << c.rows << " on " << (c.term ? c.term : "xterm"));
    bool small = c.rows < 24 || c.cols < 80;
    start_sized(c.rows, c.cols, c.term);
    ASSERT_TRUE(shell_ready(small)) << pty_screen(&s);
    switch (c.how) {
      case escape_key:
        escape_ends_cleanly();
        break;
      case quit_item:
        pty_send(&s, "q\r");
        ends_cleanly();
        break;
      case by_signal:
        kill(s.pid, c.sig);
        expect_ended_by(c.sig);
        break;
    }
    expect_blank_home(0, 7);
  }
}

// The chosen item's program finds the screen blank in the menu's colours, the cursor top left,
// the area around the grid included.
TEST_F(WayOut, ChosenItemFindsABlankScreen) {
  write_menu(menu, "a 1 0 readline\n");
  for (int height : {30, 24}) {
    SCOPED_TRACE(height);
    unlink(log_path.c_str());
    start_sized(height, height == 24 ? 80 : 100);
    ASSERT_TRUE(shell_ready(false)) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("a [-e0"));
    ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }));
    pty_pump(&s, 100);
    expect_blank_home(1, -1);
    pty_send(&s, "done\r");
    ASSERT_TRUE(shell_ready(false)) << pty_screen(&s);
    escape_ends_cleanly();
  }
}

// The one fatal message that can follow a child (its request holds no word) comes with the
// terminal given back but nothing repainted: what the child printed, usually why, stays. The
// terminal is given back before the message is written: a child that left the alternate screen
// on would otherwise take the message away with it.
TEST_F(WayOut, FatalExitAfterAChildKeepsTheChildsWords) {
  static const struct {
    const char* name;
    const char* leaves;  // what the child writes before it explains
  } cases[] = {{"on the normal screen", ""}, {"with the alternate screen left on", "\\033[?1049h"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(log_path.c_str());
    std::string script = dir + "/explain";
    write_file(script, std::string("#!/bin/sh\nprintf '") + c.leaves +
                           "'\necho 'the child explains what went wrong'\n"
                           "exec scripted_child a \"$@\"\n");
    ASSERT_EQ(0, chmod(script.c_str(), 0755));
    write_menu("SET COLOR FOREGRND 15\nSET COLOR BACKGRND 1\n5 \"Explain\" \"" + script + "\"\n",
               "a 1 99 write \n");
    start();
    ASSERT_TRUE(shell_ready(false)) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
    EXPECT_EQ(1, pty_exit_code(&s));
    EXPECT_FALSE(s.alt_screen);
    if (!*c.leaves) {
      EXPECT_NE(std::string::npos, pty_row(&s, 0).find("the child explains what went wrong"))
          << pty_screen(&s);
    }
    EXPECT_NE(std::string::npos, pty_screen(&s).find("wierd error - execit")) << pty_screen(&s);
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(std::vector<std::string>{}, exchange_files());
  }
}

// A terminal whose description cannot place the cursor cannot show the grid: refused before
// anything is sent, as standard input that is not a terminal is. An unknown or missing TERM
// gets the built-in ANSI description instead.
TEST_F(WayOut, TerminalThatCannotPlaceTheCursorIsRefused) {
  write_menu(menu);
  static const struct {
    const char* term;  // "TERM=..." or "TERM" to remove it
    bool refused;
  } cases[] = {{"TERM=dumb", true},
               {"TERM=no-such-terminal-anywhere", false},
               {"TERM", false},
               {"TERM=vt100", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    pty_options o = options();
    o.env.push_back(c.term);
    start(o);
    if (!c.refused) {
      ASSERT_TRUE(pty_wait_text(&s, "Alpha")) << pty_screen(&s);
      escape_ends_cleanly();
      continue;
    }
    ASSERT_TRUE(pty_wait_exit(&s));
    EXPECT_EQ(1, pty_exit_code(&s));
    EXPECT_EQ("vurudoza: the terminal (TERM=dumb) cannot place the cursor\r\n", s.output);
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
    EXPECT_EQ(std::vector<std::string>{}, exchange_files());
  }
}
