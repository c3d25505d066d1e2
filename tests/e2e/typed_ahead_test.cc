// Keys typed before the shell has taken the terminal over: nothing is lost or changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell_session.h"

namespace {

class TypedAhead : public ShellSession {
 protected:
  void SetUp() override {
    ShellSession::SetUp();
    write_menu("100 Mark \"touch first\"\n101 Second \"touch second\"\n0 Quit\n");
  }

  // Starts the shell with `keys` written at once, while it is still starting (the terminal is
  // still cooked then).
  void start_with(const std::string& keys) {
    start();
    pty_send(&s, keys);
  }
};

}  // namespace

TEST_F(TypedAhead, EnterTypedBeforeTheTakeOverRunsTheItem) {
  // The cooked terminal turns the carriage return into a line feed; it must still be Enter.
  start_with("\r");
  ASSERT_TRUE(pty_wait_until(&s, [&] { return access((dir + "/first").c_str(), F_OK) == 0; }))
      << pty_screen(&s);
  ASSERT_TRUE(pty_wait_text(&s, "Second"));
  pty_send(&s, "\x1b");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(0, pty_exit_code(&s));
  EXPECT_EQ(0, s.bells) << "no key went to the letter search";
}

TEST_F(TypedAhead, KeysAndEscapeTypedAheadAllArrive) {
  start_with("\x1b[B\r\x1b");  // Down, Enter, then leave
  ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
  EXPECT_EQ(0, pty_exit_code(&s));
  EXPECT_EQ((std::vector<std::string>{"menu.asc", "plan", "second"}), list_dir(dir));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
}
