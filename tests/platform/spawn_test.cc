// Run and wait: the program search, the child's start-up state and how its end is reported.
#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/lookup_memory.h"
#include "platform/program_lookup.h"
#include "process_run.h"

namespace {

const std::string programs = VZ_BUILD_DIR "/test-programs";

class Spawn : public testing::Test {
 protected:
  std::string dir, old_cwd;

  void SetUp() override {
    ASSERT_EQ(0, access((programs + "/scripted_child").c_str(), X_OK)) << "build the test programs";
    dos_use(nullptr);
    dir = make_temp_dir();
    char* cwd = getcwd(nullptr, 0);
    old_cwd = cwd;
    std::free(cwd);
    ASSERT_EQ(0, chdir(dir.c_str()));
    setenv("VZ_CHILD_LOG", (dir + "/log").c_str(), 1);
    setenv("VZ_CHILD_PLAN", (dir + "/plan").c_str(), 1);
  }
  void TearDown() override {
    if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    remove_tree(dir);
  }

  // An executable (or, with mode 0644, a plain) file at dir/rel.
  void make_file(const std::string& rel, int mode = 0755) {
    write_file(dir + "/" + rel, "#!/bin/sh\n");
    chmod((dir + "/" + rel).c_str(), static_cast<mode_t>(mode));
  }
  void make_dir(const std::string& rel) { mkdir((dir + "/" + rel).c_str(), 0755); }

  std::string log() {
    std::ifstream in(dir + "/log");
    std::string all, line;
    while (std::getline(in, line)) all += line + "\n";
    return all;
  }

  int run(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    return run_and_wait(argv[0], argv.data());
  }
};

TEST_F(Spawn, LookupOrderAndWhereTheWalkStops) {
  for (const char* d : {"p1", "p2", "p3", "here", "p1/dirprog"}) make_dir(d);
  make_file("p1/both");
  make_file("p2/both");
  make_file("p2/onlycom.com");
  make_file("p2/onlyexe.exe");
  make_file("p1/dual.exe");
  make_file("p1/dual.com");
  make_file("p2/tool.v1.com");
  make_file("p2/tool.v1");
  make_file("p1/plain", 0644);
  make_file("p2/plain");
  make_file("p2/dirprog");
  make_file("p3/far");
  make_file("local");
  make_file("p2/local");
  make_file("p2/here");
  make_file("p1/named.x.com");
  const std::string p1 = dir + "/p1", p2 = dir + "/p2", p3 = dir + "/p3";
  const std::string path = "::" + p1 + "::" + p2 + "/:" + p3;
  const struct {
    std::string word;
    std::string path_list;
    std::string found;  // empty: nothing
  } cases[] = {
      {"both", path, p1 + "/both"},
      {"onlycom", path, p2 + "/onlycom.com"},
      {"onlyexe", path, p2 + "/onlyexe.exe"},
      {"dual", path, p1 + "/dual.com"},
      {"tool.v1", path, p2 + "/tool.v1"},
      {"named.x", path, ""},  // a word with an extension is tried as named only
      {"far", path, p3 + "/far"},
      {"local", path, "local"},
      {"./local", path, "./local"},
      {"plain", path, ""},    // not executable: the walk stops there
      {"dirprog", path, ""},  // a directory: likewise
      {"here", path, ""},     // a directory in the current one
      {"/bin/sh", path, "/bin/sh"},
      {dir + "/local", "", dir + "/local"},
      {"/both", path, ""},  // a word from the root is never looked for along PATH
      {"missing", path, ""},
      {"both", "", ""},
      {"", path, ""},
  };
  for (const auto& c : cases) {
    std::string found = "unset";
    int r = lookup_program(c.word.c_str(), c.path_list.c_str(), &found);
    EXPECT_EQ(!c.found.empty(), r == 1) << c.word;
    if (r == 1) {
      EXPECT_EQ(c.found, found) << c.word;
    }
  }
  std::string found;
  EXPECT_EQ(0, lookup_program("both", nullptr, &found));
}

// A program word is taken from the current directory only when nobody but the user or root
// can have put it there; otherwise the one along PATH is found, or nothing.
TEST_F(Spawn, CurrentDirectoryIsSearchedOnlyWhenTrusted) {
  make_dir("bin");
  make_file("bin/both");
  make_file("both");
  make_file("only_here");
  const std::string bin = dir + "/bin";
  static const struct {
    mode_t mode;
    bool trusted;
  } modes[] = {{0700, true},   {0755, true},  {0777, false},
               {01777, false}, {0757, false}, {0703, false}};
  for (const auto& m : modes) {
    ASSERT_EQ(0, chmod(dir.c_str(), m.mode));
    std::string found;
    ASSERT_EQ(1, lookup_program("both", bin.c_str(), &found)) << std::oct << m.mode;
    EXPECT_EQ(m.trusted ? "both" : bin + "/both", found) << std::oct << m.mode;
    EXPECT_EQ(m.trusted, lookup_program("only_here", bin.c_str(), &found) == 1)
        << std::oct << m.mode;
    EXPECT_EQ(m.trusted, lookup_program("./only_here", "", &found) == 1) << std::oct << m.mode;
    // A word from the root names its place whatever the current directory is.
    EXPECT_EQ(1, lookup_program((dir + "/only_here").c_str(), "", &found)) << std::oct << m.mode;
  }
  if (geteuid() == 0) {
    // A group that may write and is not the user's own private group: untrusted likewise.
    ASSERT_EQ(0, chmod(dir.c_str(), 0775));
    ASSERT_EQ(0, chown(dir.c_str(), 0, getegid() + 54321));
    std::string found;
    ASSERT_EQ(1, lookup_program("both", bin.c_str(), &found));
    EXPECT_EQ(bin + "/both", found);
  }
  chmod(dir.c_str(), 0700);
}

// The planted program is not run: the one along PATH is.
TEST_F(Spawn, PlantedProgramInAWritableCurrentDirectoryDoesNotRun) {
  write_file(dir + "/scripted_child", "#!/bin/sh\necho planted > \"$VZ_CHILD_LOG\"\n");
  chmod((dir + "/scripted_child").c_str(), 0755);
  const char* old = std::getenv("PATH");
  std::string old_path = old ? old : "";
  setenv("PATH", programs.c_str(), 1);
  ASSERT_EQ(0, chmod(dir.c_str(), 0777));
  lookup_forget();  // each run as a choice of its own, as the shell forgets between choices
  EXPECT_EQ(0, run({"scripted_child", "s"}));
  EXPECT_EQ("s\n", log());
  ASSERT_EQ(0, chmod(dir.c_str(), 0755));
  lookup_forget();
  EXPECT_EQ(0, run({"scripted_child", "s"}));
  EXPECT_EQ("planted\n", log()) << "a trusted directory's program runs first";
  setenv("PATH", old_path.c_str(), 1);
  chmod(dir.c_str(), 0700);
  lookup_forget();
}

TEST_F(Spawn, LongPathIsWalkedToTheEnd) {
  std::string path;
  for (int i = 0; i < 300; ++i) path += dir + "/nowhere" + std::to_string(i) + ":";
  path += programs;
  ASSERT_GT(path.size(), 4000u);
  std::string found;
  ASSERT_EQ(1, lookup_program("scripted_child", path.c_str(), &found));
  EXPECT_EQ(programs + "/scripted_child", found);
}

// Within a chain the file found is tried first; one that vanished is looked for afresh, one
// that is no longer runnable is not used, and a program word that was not found is looked for
// every time, so one that appears meanwhile is seen.
TEST_F(Spawn, ChainRemembersWhereItsProgramsAre) {
  for (const char* d : {"p1", "p2"}) make_dir(d);
  std::string path = dir + "/p1:" + dir + "/p2";
  lookup_forget();
  std::string found;
  EXPECT_EQ(0, lookup_program_again("tool", path.c_str(), &found));
  make_file("p2/tool");
  ASSERT_EQ(1, lookup_program_again("tool", path.c_str(), &found));
  EXPECT_EQ(dir + "/p2/tool", found);
  make_file("p1/tool");  // ahead of the kept one: the chain keeps what it found
  ASSERT_EQ(1, lookup_program_again("tool", path.c_str(), &found));
  EXPECT_EQ(dir + "/p2/tool", found);
  std::remove((dir + "/p2/tool").c_str());
  ASSERT_EQ(1, lookup_program_again("tool", path.c_str(), &found));
  EXPECT_EQ(dir + "/p1/tool", found);
  chmod((dir + "/p1/tool").c_str(), 0644);
  EXPECT_EQ(0, lookup_program_again("tool", path.c_str(), &found));
  chmod((dir + "/p1/tool").c_str(), 0755);
  // Another PATH is another lookup; after lookup_forget the walk starts from the front.
  make_file("p2/tool");
  ASSERT_EQ(1, lookup_program_again("tool", (dir + "/p2").c_str(), &found));
  EXPECT_EQ(dir + "/p2/tool", found);
  lookup_forget();
  ASSERT_EQ(1, lookup_program_again("tool", path.c_str(), &found));
  EXPECT_EQ(dir + "/p1/tool", found);
  lookup_forget();
}

TEST_F(Spawn, EndOfTheChildBecomesTheRunStatus) {
  write_file(dir + "/plan",
             "s 1 0\ns 1 5\ns 1 255\ns 1 0 signal 2\ns 1 0 signal 3\ns 1 0 signal 9\n"
             "s 1 0 signal 15\n");
  const std::string prog = programs + "/scripted_child";
  for (int expected : {0, 5, 255, 256, 256, 512 + 9, 512 + 15})
    EXPECT_EQ(expected, run({prog, "s"})) << expected;
  EXPECT_EQ(-1, run({dir + "/missing", "s"}));
  EXPECT_EQ(-1, run({dir, "s"}));
}

TEST_F(Spawn, ArgumentListIsRefusedOnlyPastTheBound) {
  const std::string prog = programs + "/scripted_child";
  std::vector<std::string> big = {prog, "s"};
  for (int i = 0; i < 100; ++i) big.push_back(std::string(1000, 'a'));
  EXPECT_EQ(0, run(big));
  EXPECT_EQ(3u + 100 * 1002, log().size()) << "every argument arrived";
  std::remove((dir + "/log").c_str());
  for (int i = 0; i < 40; ++i) big.push_back(std::string(1000, 'b'));
  EXPECT_EQ(-1, run(big));
  EXPECT_EQ("", log()) << "nothing may start";
}

TEST_F(Spawn, ChildStartsWithDefaultSignalsAndShellIgnoresItsCtrlC) {
  // The shell ignores and blocks things for itself; none of that reaches the child.
  struct sigaction ign {
  }, old_usr1{}, old_int{}, now_int{};
  ign.sa_handler = SIG_IGN;
  sigaction(SIGUSR1, &ign, &old_usr1);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR2);
  sigprocmask(SIG_BLOCK, &block, &old_mask);
  sigaction(SIGINT, nullptr, &old_int);
  write_file(dir + "/plan", "s 1 4 sigstate\ns 1 3 parent 2\ns 1 3 parent 3\n");
  const std::string prog = programs + "/scripted_child";
  EXPECT_EQ(4, run({prog, "s"}));
  EXPECT_NE(std::string::npos, log().find("s: ignored=0 blocked=0")) << log();
  // Ctrl-C and Ctrl-\ reach the whole foreground group: this process must outlive them.
  EXPECT_EQ(3, run({prog, "s"}));
  EXPECT_EQ(3, run({prog, "s"}));
  sigaction(SIGINT, nullptr, &now_int);
  EXPECT_EQ(old_int.sa_handler, now_int.sa_handler) << "SIGINT not restored";
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGUSR1, &old_usr1, nullptr);
}

// A child that interrupts its parent and exits at once: the SIGINT may still be pending when the
// child is reaped, and must still be told apart from one sent by anybody else.
TEST_F(Spawn, SigintFromAChildThatEndsAtOnceNeverEndsTheShell) {
  write_file(dir + "/plan", "s 300 0 parent 2\n");
  const std::string prog = programs + "/scripted_child";
  for (int i = 0; i < 300; ++i) ASSERT_EQ(0, run({prog, "s"})) << "run " << i;
}

// The same for SIGQUIT, which the shell now judges as it judges SIGINT.
TEST_F(Spawn, SigquitFromAChildThatEndsAtOnceNeverEndsTheShell) {
  write_file(dir + "/plan", "s 300 0 parent 3\n");
  const std::string prog = programs + "/scripted_child";
  for (int i = 0; i < 300; ++i) ASSERT_EQ(0, run({prog, "s"})) << "run " << i;
}

TEST_F(Spawn, StoppedAndContinuedChildIsStillWaitedFor) {
  write_file(dir + "/plan", "s 1 6 stop\n");
  EXPECT_EQ(6, run({programs + "/scripted_child", "s"}));
  EXPECT_EQ("s\ns: continued\n", log());
}

}  // namespace
