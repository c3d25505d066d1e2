// The shell as a whole process, on the paths that end before the terminal is taken over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_run.h"

namespace {

const std::string shell_binary = VZ_BUILD_DIR "/vurudoza";

class ShellProcess : public testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override { remove_tree(dir_); }
  process_result run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), shell_binary);
    return run_process(args, dir_, env);
  }
  std::string dir_;
};

}  // namespace

TEST_F(ShellProcess, FatalStartMessagesAreExactAndLeaveNothing) {
  write_file(dir_ + "/blank.asc", "\n  \n");
  static const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{}, "can't find vurudoza.asc"},
      {{"-F14", "other.asc"}, "can't find other.asc"},
      {{"blank.asc"}, "no commands defined\n"},
  };
  for (const auto& c : cases) {
    process_result r = run(c.args, {"PATH=/nonexistent"});
    EXPECT_EQ(1, r.status) << c.err;
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out) << c.err;
    std::vector<std::string> left = list_dir(dir_);
    EXPECT_EQ(1u, left.size()) << "only the fixture remains after " << c.err;
  }
}

TEST_F(ShellProcess, StandardInputNotATerminal) {
  write_file(dir_ + "/vurudoza.asc", "1 One one\n");
  process_result r = run({});
  EXPECT_EQ(1, r.status);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(0u, r.err.rfind("vurudoza: ", 0)) << r.err;
  EXPECT_EQ(r.err.size() - 1, r.err.find('\n')) << "one line: " << r.err;
  EXPECT_EQ(std::vector<std::string>{"vurudoza.asc"}, list_dir(dir_));
  EXPECT_EQ("", r.out) << "nothing was drawn";
}

TEST_F(ShellProcess, HelpAndVersionAreTheOnlyLongWords) {
  process_result r = run({"--help"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.rfind("usage: vurudoza", 0)) << r.out;
  r = run({"-F3", "--version", "menu"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("vurudoza " VZ_VERSION "\n", r.out);
  EXPECT_TRUE(list_dir(dir_).empty()) << "no exchange file for --help";
  // After the menu name, and in any other spelling, they are not special.
  r = run({"nomenu", "--help"}, {"PATH=/nonexistent"});
  EXPECT_EQ("can't find nomenu", r.err);
  r = run({"--helpme"}, {"PATH=/nonexistent"});
  EXPECT_EQ("can't find vurudoza.asc", r.err);
}
