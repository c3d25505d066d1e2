// The pseudo-terminal harness itself: screen text, colours, termios, resize and exit status.
#include "pty_harness.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

// Runs short shell scripts on a pseudo-terminal and compares what the harness recorded of them,
// screen cells, raw output, termios and exit state, with what each script must have caused. The
// tests start their sessions through run_sh, which hands back pty_start's result, so 0 is asserted
// before anything waits on the session. What a script prints or reads also sets the order of the
// steps.
int run_sh(pty_session* s, const std::string& script, int rows = 25, int cols = 80) {
  pty_options o;
  o.program = "/bin/sh";
  o.args = {"-c", script};
  o.rows = rows;
  o.cols = cols;
  return pty_start(s, o);
}

}  // namespace

TEST(PtyHarness, ReadsTextColoursAndExitCode) {
  pty_session s;
  // Red (ANSI 1) on blue (ANSI 4) is PC 4 on 1; bright yellow via 93 is PC 14; bold lifts 2 to 10.
  ASSERT_EQ(
      0,
      run_sh(
          &s,
          "printf '\\033[31;44mAB\\033[0m\\033[93mC\\033[1;32mD\\033[0m\\033[3;5H\\342\\225\\224'; "
          "exit 3"));
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(3, pty_exit_code(&s));
  EXPECT_EQ("ABCD", pty_row(&s, 0).substr(0, 4));
  EXPECT_EQ(0x14, pty_attr(&s, 0, 0));
  EXPECT_EQ(0x0E, pty_attr(&s, 0, 2));
  EXPECT_EQ(0x0A, pty_attr(&s, 0, 3));
  EXPECT_EQ(0x07, pty_attr(&s, 0, 10));
  // Cursor addresses count from 1, so 3;5 is row 2, column 4 here.
  EXPECT_EQ(0x2554u, pty_char(&s, 2, 4));
}

TEST(PtyHarness, SeesTermiosChangesAndResize) {
  pty_session s;
  // The size is printed after stty raw, so seeing "24 80" proves the modes have changed; read then
  // holds back the second stty until the resize is done.
  ASSERT_EQ(0, run_sh(&s, "stty raw -echo; stty size; read x; stty size; exit 0", 24, 80));
  ASSERT_TRUE(pty_wait_text(&s, "24 80"));
  pty_resize(&s, 30, 100);
  pty_send(&s, "x\n");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_NE(std::string::npos, s.output.find("30 100"));
  EXPECT_FALSE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_EQ(0u, s.end_modes.c_lflag & ECHO);
}

TEST(PtyHarness, WaitsAreBoundedAndCloseKills) {
  pty_session s;
  ASSERT_EQ(0, run_sh(&s, "sleep 30"));
  EXPECT_FALSE(pty_wait_text(&s, "never", 200));
  EXPECT_FALSE(pty_wait_exit(&s, 200));
  pty_close(&s);
  EXPECT_EQ(SIGKILL, pty_exit_signal(&s));
}
