// Keys typed before the shell has taken the terminal over: nothing is lost or changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_run.h"
#include "pty_harness.h"

namespace {

class TypedAhead : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    write_file(dir_ + "/menu.asc",
               "100 Mark \"touch first\"\n101 Second \"touch second\"\n0 Quit\n");
  }
  void TearDown() override { remove_tree(dir_); }

  // Starts the shell with `keys` written at once, while it is still starting (the terminal is
  // still cooked then).
  void start_with(const std::string& keys) {
    pty_options o;
    o.program = VZ_BUILD_DIR "/vurudoza";
    o.args = {"menu.asc"};
    o.cwd = dir_;
    ASSERT_EQ(0, pty_start(&s_, o));
    pty_send(&s_, keys);
  }
  std::string dir_;
  pty_session s_;
};

}  // namespace

TEST_F(TypedAhead, EnterTypedBeforeTheTakeOverRunsTheItem) {
  // The cooked terminal turns the carriage return into a line feed; it must still be Enter.
  start_with("\r");
  ASSERT_TRUE(pty_wait_until(&s_, [&] { return list_dir(dir_).front() == "first"; }))
      << pty_screen(&s_);
  ASSERT_TRUE(pty_wait_text(&s_, "Second"));
  pty_send(&s_, "\x1b");
  ASSERT_TRUE(pty_wait_exit(&s_));
  EXPECT_EQ(0, pty_exit_code(&s_));
  EXPECT_EQ(0, s_.bells) << "no key went to the letter search";
}

TEST_F(TypedAhead, KeysAndEscapeTypedAheadAllArrive) {
  start_with("\x1b[B\r\x1b");  // Down, Enter, then leave
  ASSERT_TRUE(pty_wait_exit(&s_)) << pty_screen(&s_);
  EXPECT_EQ(0, pty_exit_code(&s_));
  EXPECT_EQ((std::vector<std::string>{"menu.asc", "second"}), list_dir(dir_));
  EXPECT_TRUE(pty_same_modes(s_.start_modes, s_.end_modes));
}
