// The shell as a whole process, on the paths that end before the terminal is taken over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
      {{}, "can't find vurudoza.asc\n"},
      {{"-F14", "other.asc"}, "can't find other.asc\n"},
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
  EXPECT_EQ("can't find nomenu\n", r.err);
  r = run({"--helpme"}, {"PATH=/nonexistent"});
  EXPECT_EQ("can't find vurudoza.asc\n", r.err);
}

// The default menu is taken from the current directory only when nobody but the user or root can
// write there; a menu named on the command line is read as named. How the start ends tells which
// file was read: the blank one here ends with "no commands defined", the good one along PATH gets
// as far as the terminal.
TEST_F(ShellProcess, DefaultMenuInAnUntrustedDirectoryIsPassedOver) {
  const std::string here = dir_ + "/here", menus = dir_ + "/menus";
  ASSERT_EQ(0, mkdir(here.c_str(), 0700));
  ASSERT_EQ(0, mkdir(menus.c_str(), 0755));
  write_file(here + "/vurudoza.asc", "\n");
  write_file(menus + "/vurudoza.asc", "1 One one\n");
  const std::string loaded_path_menu = "vurudoza: standard input is not a terminal\n";
  static const struct {
    mode_t mode;
    std::vector<std::string> args;
    bool path_has_menu;
    std::string err;
  } cases[] = {
      {0700, {}, true, "no commands defined\n"},  // trusted: the file here
      {0755, {"-F3"}, true, "no commands defined\n"},
      {0777, {}, true, loaded_path_menu},  // others may write: PATH's
      {01777, {"-F3"}, true, loaded_path_menu},
      {0757, {}, true, loaded_path_menu},
      {0777, {}, false, "can't find vurudoza.asc\n"},  // the message names the default as ever
      {0777, {"vurudoza.asc"}, true, "no commands defined\n"},  // named: read as named
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << " " << c.args.size() << " words");
    ASSERT_EQ(0, chmod(here.c_str(), c.mode));
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), shell_binary);
    process_result r =
        run_process(argv, here, {"PATH=" + (c.path_has_menu ? menus : dir_ + "/nowhere")});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(std::vector<std::string>{"vurudoza.asc"}, list_dir(here)) << "left behind";
  }
  if (geteuid() == 0) {
    // A group that may write and is not the user's private group: passed over likewise.
    ASSERT_EQ(0, chmod(here.c_str(), 0775));
    ASSERT_EQ(0, chown(here.c_str(), 0, getegid() + 54321));
    process_result r = run_process({shell_binary}, here, {"PATH=" + menus});
    EXPECT_EQ(loaded_path_menu, r.err);
  }
  chmod(here.c_str(), 0700);
}

namespace {

// Bytes the process has read so far, from /proc/PID/io.
long bytes_read(pid_t pid) {
  std::string io = read_file("/proc/" + std::to_string(pid) + "/io");
  size_t at = io.find("rchar: ");
  return at == std::string::npos ? 0 : std::atol(io.c_str() + at + 7);
}

}  // namespace

// A menu whose reading never has to wait: a FIFO that a writer keeps full (its buffer made as
// large as the system allows). A SIGTERM that comes during the load ends the shell by SIGTERM at
// once, with the exchange file removed, instead of leaving it recorded while the load goes on.
TEST_F(ShellProcess, SignalDuringALoadThatNeverWaitsEndsTheShellAtOnce) {
  const std::string menu = dir_ + "/big.asc";
  ASSERT_EQ(0, mkfifo(menu.c_str(), 0600));
  int held = open(menu.c_str(), O_RDWR);  // never a writer short: no end, no blocked open
  ASSERT_GE(held, 0);
  int max_size = std::atoi(read_file("/proc/sys/fs/pipe-max-size").c_str());
  fcntl(held, F_SETPIPE_SZ, max_size > 0 ? max_size : 1 << 20);
  pid_t writer = fork_call([&] {
    std::string lines;
    for (int i = 0; i < 4000; ++i) lines += "word\n";
    while (write(held, lines.data(), lines.size()) > 0) {
    }
    return 0;
  });
  pid_t shell = fork_call([&] {
    close(held);
    if (chdir(dir_.c_str()) != 0) return 126;
    execl(shell_binary.c_str(), shell_binary.c_str(), "big.asc", static_cast<char*>(nullptr));
    return 127;
  });
  bool loading = false;
  for (int i = 0; i < 5000 && !loading; ++i) {
    loading = bytes_read(shell) > (4 << 20);
    if (!loading) usleep(1000);
  }
  EXPECT_TRUE(loading) << "the shell never read four megabytes of its menu";
  kill(shell, SIGTERM);
  int status = wait_ended(shell, 5000);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  kill(writer, SIGKILL);
  wait_ended(writer, 5000);
  close(held);
  unlink(menu.c_str());
  EXPECT_EQ(std::vector<std::string>{}, list_dir(dir_)) << "exchange file left";
}
