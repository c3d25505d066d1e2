// The reading of /proc: a process's state and group, whatever its command name.
#include "platform/process_group.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProcessGroup, ProcStatGivesStateAndGroupWhateverTheName) {
  static const struct {
    const char* text;
    int rc;
    char state;
    pid_t pgrp;
  } cases[] = {
      {"4242 (sh) S 4200 4242 4200 34816", 0, 'S', 4242},
      {"77 (mode_leaver) Z 76 77 1 0", 0, 'Z', 77},
      // A name may hold spaces and parentheses: only the last one closes it.
      {"9 (a) Z 1 1 (b) R 8 123 1 0", 0, 'R', 123},
      {"9 (x y) T 8 55", 0, 'T', 55},
      {"9 (cut", -1, 0, 0},
      {"9 (cut) R 8", -1, 0, 0},
      {"", -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char state = 0;
    pid_t pgrp = 0;
    ASSERT_EQ(c.rc, proc_stat_parse(c.text, &state, &pgrp));
    if (c.rc != 0) continue;
    EXPECT_EQ(c.state, state);
    EXPECT_EQ(c.pgrp, pgrp);
  }
}

TEST(ProcessGroup, OurOwnGroupIsLiveAndAGoneOneIsNot) {
  EXPECT_EQ(1, process_group_live(getpgrp()));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);
    _exit(0);
  }
  setpgid(child, child);  // either side may come first
  // Until reaped the child is a zombie leading its group: the group has no live member.
  siginfo_t info{};
  ASSERT_EQ(0, waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT));
  EXPECT_EQ(0, process_group_live(child));
  ASSERT_EQ(child, waitpid(child, nullptr, 0));
  EXPECT_EQ(0, process_group_live(child));
}

// A group whose leader moved to another group and whose other members are zombies has no live
// member: the leader's own life says nothing of the group it left.
TEST(ProcessGroup, AGroupOfZombiesWhoseLeaderMovedIsNotLive) {
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t ours = getpgrp();
  pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    close(ready[0]);
    setpgid(0, 0);
    pid_t member = fork();
    if (member == 0) _exit(0);
    siginfo_t info{};
    // The member is a zombie (never reaped here); then the leader joins the test's group.
    if (member < 0 || waitid(P_PID, static_cast<id_t>(member), &info, WEXITED | WNOWAIT) != 0 ||
        setpgid(0, ours) != 0)
      _exit(1);
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  close(ready[0]);
  EXPECT_EQ(0, process_group_live(leader));
  kill(leader, SIGKILL);
  waitpid(leader, nullptr, 0);
}

}  // namespace
