// Run and wait: the child's start-up state and how its end is reported.
#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/exit_signal.h"
#include "process_run.h"
#include "scratch_dir.h"

namespace {

class Spawn : public ScratchDir {
 protected:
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

  // fn's result, run in a process of its own as the runs of one choice (runs_begin), or -1
  // when that process did not end by itself.
  int in_one_choice(const std::function<int()>& fn) {
    pid_t pid = fork_call([&] {
      runs_begin();
      int r = fn();
      runs_end();
      return r;
    });
    int status = wait_ended(pid, 60000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(Spawn, PlantedProgramInAWritableCurrentDirectoryDoesNotRun) {
  write_file(dir + "/scripted_child", "#!/bin/sh\necho planted > \"$VZ_CHILD_LOG\"\n");
  chmod((dir + "/scripted_child").c_str(), 0755);
  const char* old = std::getenv("PATH");
  std::string old_path = old ? old : "";
  setenv("PATH", programs.c_str(), 1);
  ASSERT_EQ(0, chmod(dir.c_str(), 0777));
  EXPECT_EQ(0, run({"scripted_child", "s"}));
  EXPECT_EQ("s\n", log());
  ASSERT_EQ(0, chmod(dir.c_str(), 0755));
  EXPECT_EQ(0, run({"scripted_child", "s"}));
  EXPECT_EQ("planted\n", log()) << "a trusted directory's program runs first";
  setenv("PATH", old_path.c_str(), 1);
  chmod(dir.c_str(), 0700);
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
// child is reaped, and must still be told apart from one sent by anybody else: by each run on its
// own, and inside one choice, where it may be taken only as the next run starts.
TEST_F(Spawn, SigintFromAChildThatEndsAtOnceNeverEndsTheShell) {
  write_file(dir + "/plan", "s 300 0 parent 2\n");
  const std::string prog = programs + "/scripted_child";
  for (int i = 0; i < 150; ++i) ASSERT_EQ(0, run({prog, "s"})) << "run " << i;
  EXPECT_EQ(0, in_one_choice([&] {
              for (int i = 0; i < 150; ++i)
                if (run({prog, "s"}) != 0) return 1;
              return 0;
            }));
}

// The same for SIGQUIT, which the shell now judges as it judges SIGINT.
TEST_F(Spawn, SigquitFromAChildThatEndsAtOnceNeverEndsTheShell) {
  write_file(dir + "/plan", "s 300 0 parent 3\n");
  const std::string prog = programs + "/scripted_child";
  for (int i = 0; i < 150; ++i) ASSERT_EQ(0, run({prog, "s"})) << "run " << i;
  EXPECT_EQ(0, in_one_choice([&] {
              for (int i = 0; i < 150; ++i)
                if (run({prog, "s"}) != 0) return 1;
              return 0;
            }));
}

namespace {

volatile sig_atomic_t usr2_seen = 0;
volatile sig_atomic_t usr2_with_child = 0;

// Whether the process had a child (alive, or ended and not yet reaped) as the signal came.
void on_usr2(int) {
  usr2_seen = usr2_seen + 1;
  siginfo_t info{};
  usr2_with_child = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

void on_term(int sig) {
  record_exit_signal(sig);
}

}  // namespace

// Between two runs of one choice every signal waits, blocked, and is taken as the next run
// starts, before its program does: one with a handler reaches it then, and one that ends the
// shell ends it without starting the next program. Once the choice is over the dispositions and
// the mask are the process's own again.
TEST_F(Spawn, SignalBetweenTwoRunsOfAChoiceIsTakenBeforeTheNextStarts) {
  const std::string prog = programs + "/scripted_child";
  EXPECT_EQ(0, in_one_choice([&] {
              signal(SIGUSR2, on_usr2);
              if (run({prog, "s"}) != 0) return 1;
              kill(getpid(), SIGUSR2);
              if (usr2_seen) return 2;  // blocked between the runs
              if (run({prog, "s"}) != 0) return 3;
              if (usr2_seen != 1) return 4;
              return usr2_with_child ? 5 : 0;  // taken only once the next program had started
            }));
  std::remove((dir + "/log").c_str());
  pid_t pid = fork_call([&] {
    exit_signal_reset();
    signal(SIGTERM, on_term);
    runs_begin();
    if (run({prog, "s"}) != 0) return 1;
    kill(getpid(), SIGTERM);
    run({prog, "s"});
    return 2;  // the shell went on
  });
  int status = wait_ended(pid, 20000);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
  EXPECT_EQ("s\n", log()) << "the next program started all the same";
  process_result r = run_in_child([&] {
    struct sigaction before {
    }, after{};
    sigaction(SIGINT, nullptr, &before);
    sigset_t mask_before, mask_after;
    sigprocmask(SIG_BLOCK, nullptr, &mask_before);
    runs_begin();
    run({prog, "s"});
    run({prog, "s"});
    runs_end();
    sigaction(SIGINT, nullptr, &after);
    sigprocmask(SIG_BLOCK, nullptr, &mask_after);
    std::printf("%d %d", before.sa_handler == after.sa_handler,
                sigismember(&mask_after, SIGTERM) == sigismember(&mask_before, SIGTERM));
  });
  EXPECT_EQ("1 1", r.out);
}

// A file a chain found along PATH is started again without a look, and looked up again only once
// starting it fails: a file planted ahead of it changes nothing, one gone or no longer a program
// is forgotten and the walk starts afresh.
TEST_F(Spawn, FileTheChainKeptIsLookedUpAgainOnlyOnceGone) {
  for (const char* d : {"p1", "p2"}) mkdir((dir + "/" + d).c_str(), 0755);
  auto tool = [&](const char* d) {
    std::string path = dir + "/" + d + "/tool";
    write_file(path, std::string("#!/bin/sh\necho ") + d + " >> \"$VZ_CHILD_LOG\"\n");
    chmod(path.c_str(), 0755);
    return path;
  };
  const char* old = std::getenv("PATH");
  std::string old_path = old ? old : "";
  setenv("PATH", (dir + "/p1:" + dir + "/p2").c_str(), 1);
  lookup_memory memory;
  auto run_kept = [&](int* error) {
    char word[] = "tool";
    char* argv[] = {word, nullptr};
    return run_and_wait("tool", argv, &memory, error);
  };
  int error = 0;
  tool("p2");
  EXPECT_EQ(0, run_kept(&error));
  std::string p1 = tool("p1");  // ahead of the kept one: the chain keeps what it found
  EXPECT_EQ(0, run_kept(&error));
  std::remove((dir + "/p2/tool").c_str());
  EXPECT_EQ(0, run_kept(&error));
  EXPECT_EQ("p2\np2\np1\n", log());
  chmod(p1.c_str(), 0644);
  EXPECT_EQ(run_not_started, run_kept(&error));
  EXPECT_EQ(ENOENT, error);
  chmod(p1.c_str(), 0755);
  EXPECT_EQ(0, run_kept(&error));
  EXPECT_EQ("p2\np2\np1\np1\n", log());
  setenv("PATH", old_path.c_str(), 1);
}

// A Ctrl+C typed while no program was alive (as the handlers note it) is the next program's:
// that one is not started and reads as stopped by Ctrl+C; the one after runs. One noted before
// a choice from the menu is forgotten there.
TEST_F(Spawn, InterruptTypedBetweenTwoProgramsStopsTheNextBeforeItStarts) {
  const std::string prog = programs + "/scripted_child";
  note_typed_interrupt();
  EXPECT_EQ(run_status_interrupted, run({prog, "s"}));
  EXPECT_EQ("", log()) << "started all the same";
  EXPECT_EQ(0, run({prog, "s"}));
  EXPECT_EQ("s\n", log());
  note_typed_interrupt();
  forget_typed_interrupt();
  EXPECT_EQ(0, run({prog, "s"}));
  EXPECT_EQ("s\ns\n", log());
}

// The narrowest case of the two above: a child that signals the shell before anything else and
// ends, with the shell and the child on one CPU, so that the child mostly runs to its end before
// the shell goes on and the signal is still pending when the child is reaped. It must be judged
// the child's even then.
TEST_F(Spawn, SignalFromAChildThatEndsAtOnceOnOneCpuIsTheChilds) {
  const std::string prog = programs + "/signal_parent";
  for (int sig : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sig);
    pid_t pid = fork_call([&] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(sched_getcpu(), &one);
      if (sched_setaffinity(0, sizeof one, &one) != 0) return 2;
      for (int i = 0; i < 500; ++i)
        if (run({prog, std::to_string(sig)}) != 0) return 1;
      return 0;
    });
    int status = wait_ended(pid, 60000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

TEST_F(Spawn, StoppedAndContinuedChildIsStillWaitedFor) {
  write_file(dir + "/plan", "s 1 6 stop\n");
  EXPECT_EQ(6, run({programs + "/scripted_child", "s"}));
  EXPECT_EQ("s\ns: continued\n", log());
}

}  // namespace
