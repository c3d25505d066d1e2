// The shell on a real (pseudo) terminal: the menu's cells and colours, keys typed ahead,
// resizing, suspending, and the terminal given back exactly as found on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell_session.h"

namespace {

constexpr char menu_text[] = "1 \"Alpha\" true\n2 \"Beta\" true\n3 \"Gamma\" true\n";
const std::vector<std::string> menu_and_plan = {"menu.asc", "plan"};

struct TerminalEndToEnd : ShellSession {
  void SetUp() override {
    ShellSession::SetUp();
    write_menu(menu_text);
  }

  void start(std::vector<std::string> args, int rows = 25, int cols = 80,
             const std::vector<std::string>& env = {}) {
    pty_options o = options(std::move(args));
    o.rows = rows;
    o.cols = cols;
    o.env.insert(o.env.end(), env.begin(), env.end());
    ShellSession::start(o);
  }

  // Until the bar (the label in attr) sits on this row.
  bool bar_on(int row, int attr) {
    return pty_wait_until(&s, [&] { return pty_attr(&s, row, 50) == attr; });
  }

  // Until the terminal's cursor stands on the first cell of the label on this row.
  bool cursor_on_bar(int row) {
    return pty_wait_until(&s, [&] {
      int r = -1, c = -1;
      pty_cursor(&s, &r, &c);
      return r == row && c == 50;
    });
  }

  // As the fixture's, and nothing else is left in the directory.
  void escape_ends_cleanly() {
    ShellSession::escape_ends_cleanly();
    EXPECT_EQ(menu_and_plan, list_dir(dir)) << "exchange file left";
  }
};

}  // namespace

TEST_F(TerminalEndToEnd, MenuBoxCellsAndColours) {
  start({"-F14", "-B1", "menu.asc"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma")) << pty_screen(&s);
  ASSERT_TRUE(bar_on(5, 0x69)) << std::hex << pty_attr(&s, 5, 50);
  EXPECT_EQ(0x2554u, pty_char(&s, 2, 46));  // top-left 0xC9
  EXPECT_EQ(0x2557u, pty_char(&s, 2, 76));  // top-right 0xBB
  EXPECT_EQ(0x255Fu, pty_char(&s, 4, 46));  // divider 0xC7
  EXPECT_EQ(0x255Au, pty_char(&s, 17, 46));
  EXPECT_EQ(0x1E, pty_attr(&s, 2, 46));  // yellow on blue
  EXPECT_EQ(0x1E, pty_attr(&s, 24, 0));
  EXPECT_EQ(0x1E, pty_attr(&s, 5, 55));  // the bar is only as long as the label
  EXPECT_EQ("Velmora", pty_row(&s, 3).substr(pty_row(&s, 3).find("Velmora"), 7));
  int row = -1, col = -1;
  pty_cursor(&s, &row, &col);
  EXPECT_EQ(5, row);
  EXPECT_EQ(50, col);
  escape_ends_cleanly();
}

TEST_F(TerminalEndToEnd, HighlightMovesAndWraps) {
  start({"-F14", "-B1", "menu.asc"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  ASSERT_TRUE(bar_on(5, 0x69));
  static const struct {
    const char* keys;
    int row;
  } steps[] = {{"\x1b[B", 6}, {"\x1bOB", 7}, {"\x1b[B", 5}, {"\x1b[A", 7}, {"\x1b[H", 5},
               {"\x1b[F", 7}, {"\t", 5},     {"\x1b[Z", 7}, {"b", 6},      {"\x1bOA", 5}};
  for (const auto& step : steps) {
    pty_send(&s, step.keys);
    EXPECT_TRUE(bar_on(step.row, 0x69)) << testing::PrintToString(step.keys);
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(r == step.row ? 0x69 : 0x1E, pty_attr(&s, r, 50)) << r;
    EXPECT_TRUE(cursor_on_bar(step.row)) << testing::PrintToString(step.keys);
  }
  escape_ends_cleanly();
}

// While the menu waits, the terminal's cursor stands, visible, on the first cell of the bar, so
// screen readers and braille displays follow the bar: on each kind of terminal the emulator
// speaks the language of, after every move, and when the menu comes back after a program.
TEST_F(TerminalEndToEnd, TheCursorStandsOnTheBar) {
  for (const char* term :
       {"TERM=xterm-256color", "TERM=vt100", "TERM=screen", "TERM=ansi", "TERM=linux"}) {
    SCOPED_TRACE(term);
    start({"menu.asc"}, 25, 80, {term});
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    ASSERT_TRUE(cursor_on_bar(5));
    for (const auto& [key, row] : {std::pair{"\x1b[B", 6}, {"\x1b[B", 7}, {"a", 5}, {"\t", 6}}) {
      pty_send(&s, key);
      EXPECT_TRUE(bar_on(row, 0x70)) << testing::PrintToString(key) << "\n" << pty_screen(&s);
      ASSERT_TRUE(cursor_on_bar(row)) << testing::PrintToString(key);
    }
    pty_send(&s, "\r");  // Beta runs true, and the menu comes back with the bar on Alpha
    ASSERT_TRUE(pty_wait_until(&s, [&] {
      return !terminal_cooked(s) && s.bells == 0 && pty_attr(&s, 5, 50) == 0x70 &&
             pty_attr(&s, 6, 50) == 0x07;
    })) << pty_screen(&s);
    ASSERT_TRUE(cursor_on_bar(5));
    EXPECT_TRUE(s.cursor_visible);
    escape_ends_cleanly();
  }
}

TEST_F(TerminalEndToEnd, KeysTypedDuringTheStartPictureAreKept) {
  start({"menu.asc"});
  // Sent before the menu is up, split inside a sequence: both Downs must arrive.
  pty_send(&s, "\x1b[");
  pty_send(&s, "B\x1b[B");
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  EXPECT_TRUE(bar_on(7, 0x70)) << pty_screen(&s);
  escape_ends_cleanly();
}

TEST_F(TerminalEndToEnd, UnknownTerminalAndPlainLocaleStillWork) {
  start({"menu.asc"}, 25, 80, {"TERM=no-such-terminal", "LANG=C"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma")) << pty_screen(&s);
  // The built-in description draws the box from the VT100 line set.
  EXPECT_EQ(0x250Cu, pty_char(&s, 2, 46));
  escape_ends_cleanly();
  start({"menu.asc"}, 25, 80, {"TERM"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma")) << pty_screen(&s);
  pty_send(&s, "\x1b");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(0, pty_exit_code(&s));
}

// A letter beyond ASCII selects the next label that begins with it, in either case: typed in
// UTF-8 (in any locale, as one key). The labels are written in UTF-8. (A byte of another
// codeset is that codeset's letter: tests/e2e/labels_test.cc.)
TEST_F(TerminalEndToEnd, LettersBeyondAsciiFindTheirLabels) {
  write_menu(
      "1 Alpha true\n2 \"\xC3\xA9t\xC3\xA9\" true\n3 \"\xC3\x9C"
      "ber\" true\n");
  static const struct {
    const char* locale;
    const char* keys;
    int row;  // where the bar ends
  } cases[] = {
      {"LANG=C.UTF-8", "\xC3\xA9", 6},                // é
      {"LANG=C.UTF-8", "\xC3\x89", 6},                // É
      {"LANG=C.UTF-8", "\xC3\xBC", 7},                // ü finds Über
      {"LANG=C.UTF-8", "\xC3\xA9\xC3\xA9", 6},        // the only one: the bar stays
      {"LANG=C", "\xC3\xA9", 6},                      // UTF-8 typed there is still one letter
      {"LANG=C.UTF-8", "\x1b[B\xC3\xA9\xC3\x9C", 7},  // after Down: é then Ü
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + testing::PrintToString(c.keys));
    start({"menu.asc"}, 25, 80, {c.locale});
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    pty_send(&s, c.keys);
    EXPECT_TRUE(bar_on(c.row, 0x70)) << pty_screen(&s);
    // A Down moves on from there: every byte of the keys was taken, none is left over.
    pty_send(&s, "\x1b[B");
    EXPECT_TRUE(bar_on(c.row == 7 ? 5 : c.row + 1, 0x70)) << pty_screen(&s);
    EXPECT_EQ(0, s.bells) << "no byte of a character searched on its own";
    escape_ends_cleanly();
  }
}

TEST_F(TerminalEndToEnd, StandardInputNotATerminal) {
  ShellSession::start(options({"menu.asc"}, {"/bin/sh", "-c", "exec \"$0\" \"$@\" </dev/null"}));
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(1, pty_exit_code(&s));
  EXPECT_EQ("vurudoza: standard input is not a terminal\r\n", s.output);
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_EQ(menu_and_plan, list_dir(dir)) << "exchange file left";
}

TEST_F(TerminalEndToEnd, TooSmallShowsNoticeThenGridWhenBigAgain) {
  start({"menu.asc"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  pty_resize(&s, 20, 70);
  ASSERT_TRUE(pty_wait_text(&s, "terminal too small: need 80x24")) << pty_screen(&s);
  EXPECT_EQ(std::string::npos, pty_screen(&s).find("Gamma"));
  pty_send(&s, "\x1b[B");  // only beeps while the notice hides the menu
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.bells == 1; }));
  pty_resize(&s, 30, 100);
  ASSERT_TRUE(pty_wait_text(&s, "Gamma")) << pty_screen(&s);
  EXPECT_EQ(std::string::npos, pty_screen(&s).find("too small"));
  EXPECT_TRUE(bar_on(5, 0x70));
  EXPECT_EQ(0x2554u, pty_char(&s, 2, 46));
  EXPECT_EQ(0x07, pty_attr(&s, 29, 99));  // beyond the grid: the border colour
  escape_ends_cleanly();
}

TEST_F(TerminalEndToEnd, CtrlZRestoresThenRedrawsOnResume) {
  // In the harness no job control waits for a stop: the shell's group, or the group of the
  // sh that started it (the shell then holding the terminal in a group of its own), is
  // orphaned, so the stop is discarded by the kernel and it resumes at once: the terminal
  // must be cooked in between and redrawn after.
  static const struct {
    const char* name;
    std::vector<std::string> launcher;
  } cases[] = {{"alone", {}}, {"started by sh", {"/bin/sh", "-c", "\"$0\" \"$@\"; echo back=$?"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellSession::start(options({"menu.asc"}, c.launcher));
    ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
    size_t mark = s.output.size();
    pty_send(&s, "\x1a");
    // The repaint on resume sends the labels again.
    ASSERT_TRUE(wait_output("Gamma", mark));
    EXPECT_NE(std::string::npos, s.output.find("\x1b[?25h", mark));  // cursor shown for the stop
    EXPECT_TRUE(pty_wait_text(&s, "Gamma"));
    pty_send(&s, "\x1b[B");
    EXPECT_TRUE(bar_on(6, 0x70));
    pty_send(&s, "\x1b");
    ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
    EXPECT_EQ(0, pty_exit_code(&s));
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
    EXPECT_EQ(menu_and_plan, list_dir(dir)) << "exchange file left";
  }
}

TEST_F(TerminalEndToEnd, TerminatingSignalAndHangUpGiveTheTerminalBack) {
  start({"menu.asc"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  kill(s.pid, SIGTERM);
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(SIGTERM, pty_exit_signal(&s));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_EQ(menu_and_plan, list_dir(dir)) << "exchange file left";

  pty_session h;
  ASSERT_EQ(0, pty_start(&h, options()));
  ASSERT_TRUE(pty_wait_text(&h, "Gamma"));
  close(h.master);  // the terminal goes away
  h.master = -1;
  ASSERT_TRUE(pty_wait_exit(&h));
  EXPECT_TRUE(pty_exit_code(&h) == 0 || pty_exit_signal(&h) == SIGHUP) << h.wait_status;
  EXPECT_EQ(menu_and_plan, list_dir(dir)) << "exchange file left";
}

TEST_F(TerminalEndToEnd, CtrlCIsAKeyAndSigintEndsTheShellCleanly) {
  start({"menu.asc"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  // In raw mode Ctrl+C is the key 0x2E03: no label starts with 0x03, so it only beeps.
  pty_send(&s, "\x03");
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.bells == 1; }));
  EXPECT_EQ(-1, pty_exit_code(&s)) << "still running";
  kill(s.pid, SIGINT);
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(SIGINT, pty_exit_signal(&s));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_EQ(menu_and_plan, list_dir(dir)) << "exchange file left";
}

TEST_F(TerminalEndToEnd, CtrlZStopsUnderJobControlAndFgResumes) {
  // bash with job control runs the shell as its foreground job: Ctrl+Z stops it with the
  // terminal cooked again, fg brings it back redrawn and in raw mode.
  ShellSession::start(options(
      {"menu.asc"}, {"/bin/bash", "-c",
                     "set -m; \"$0\" \"$@\"; echo stopped=$?; stty -a >modes; fg; echo done=$?"}));
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  // bash's report is looked for in what was written after the Ctrl+Z, not on the screen: the
  // redraw after fg may have cleared it from there already.
  size_t mark = s.output.size();
  pty_send(&s, "\x1a");
  ASSERT_TRUE(wait_output("stopped=148", mark)) << pty_screen(&s);
  size_t stopped = s.output.find("stopped=148", mark);
  ASSERT_TRUE(wait_output("Gamma", stopped)) << "not redrawn after fg: " << pty_screen(&s);
  std::string modes = read_file(dir + "/modes");
  EXPECT_NE(std::string::npos, modes.find(" icanon")) << modes;
  EXPECT_NE(std::string::npos, modes.find(" echo ")) << modes;
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  pty_send(&s, "\x1b[B");
  EXPECT_TRUE(bar_on(6, 0x70));
  pty_send(&s, "\x1b");
  EXPECT_TRUE(pty_wait_text(&s, "done=0")) << pty_screen(&s);
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
}

// Stopped and continued from outside (SIGSTOP, then SIGCONT), with whoever ran meanwhile
// leaving the terminal cooked and click reports off: the shell sets its modes again (Escape
// arrives at once) and asks for clicks again.
TEST_F(TerminalEndToEnd, StopAndContinueFromOutsideSetsTheModesAndTheMouseAgain) {
  start({"menu.asc"});
  ASSERT_TRUE(wait_menu("Alpha"));
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.mouse != 0; })) << "no clicks at the menu";
  kill(s.pid, SIGSTOP);
  ASSERT_TRUE(pty_wait_until(&s, [&] { return process_state(s.pid) == 'T'; }));
  tcsetattr(s.slave, TCSANOW, &s.start_modes);
  pty_feed(&s, "\x1b[?1006l\x1b[?1000l");
  ASSERT_EQ(0, s.mouse);
  kill(s.pid, SIGCONT);
  EXPECT_TRUE(pty_wait_until(&s, [&] { return !terminal_cooked(s) && s.mouse != 0; }))
      << "modes or click reports not set again";
  escape_ends_cleanly();
}

// Once suspended and brought back, the shell still gives the terminal back when a SIGTSTP from
// outside stops it later: click reports off, its colours off, the cursor shown, before bash
// reports the job stopped.
TEST_F(TerminalEndToEnd, LaterStopFromOutsideStillGivesTheTerminalBack) {
  start_bash();
  ASSERT_TRUE(run_at_prompt("\"$VZ\" menu.asc"));
  ASSERT_TRUE(wait_menu("Alpha"));
  size_t mark = s.output.size();
  pty_send(&s, "\x1a");
  ASSERT_TRUE(wait_output("Stopped", mark)) << pty_screen(&s);
  mark = s.output.size();
  ASSERT_TRUE(run_at_prompt("fg"));
  ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.mouse != 0; }));
  std::vector<pid_t> shell = process_children(s.pid);
  ASSERT_EQ(1u, shell.size());
  mark = s.output.size();
  kill(shell[0], SIGTSTP);
  ASSERT_TRUE(wait_output("Stopped", mark)) << pty_screen(&s);
  std::string given_back = s.output.substr(mark, s.output.find("Stopped", mark) - mark);
  EXPECT_NE(std::string::npos, given_back.find("\x1b[?1000l")) << "click reports left on";
  EXPECT_NE(std::string::npos, given_back.find("\x1b[m")) << "the menu's colours left on";
  EXPECT_NE(std::string::npos, given_back.find("\x1b[?25h")) << "the cursor left hidden";
  EXPECT_EQ(0, s.mouse);
  mark = s.output.size();
  ASSERT_TRUE(run_at_prompt("fg"));
  ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
  pty_send(&s, "\x1b");
  EXPECT_TRUE(run_at_prompt("exit"));
  EXPECT_TRUE(pty_wait_exit(&s));
}

TEST_F(TerminalEndToEnd, CrashSignalStillGivesTheTerminalBack) {
  start({"menu.asc"});
  ASSERT_TRUE(pty_wait_text(&s, "Gamma"));
  size_t mark = s.output.size();
  kill(s.pid, SIGSEGV);
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(SIGSEGV, pty_exit_signal(&s));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_NE(std::string::npos, s.output.find("\x1b[?25h", mark));
  EXPECT_EQ(menu_and_plan, list_dir(dir)) << "exchange file left";
}
