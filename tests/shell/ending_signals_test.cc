// Which signal ends the shell how: the same signal typed on the terminal or sent by another
// process, judged by the handlers the shell installs.
#include "shell/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clean_shell.h"
#include "platform/exit_signal.h"
#include "platform/spawn.h"
#include "process_run.h"

namespace {

// Sends sig to this process as the kernel (the terminal: SI_KERNEL) or a process (SI_USER) would
// mark it; a process may give its own signals any code.
void send_self(int sig, int code) {
  siginfo_t info{};
  info.si_signo = sig;
  info.si_code = code;
  info.si_pid = code == SI_USER ? getpid() : 0;
  syscall(SYS_rt_sigqueueinfo, getpid(), sig, &info);
}

}  // namespace

// Ctrl+C and Ctrl+\ typed on the terminal reach the shell only between two programs: there they
// are the next program's (noted, and the shell goes on). The same signals from another process
// end the shell: SIGINT once the shell looks (recorded), SIGQUIT at once.
TEST(EndingSignals, TypedInterruptsAreTheNextProgramsAndSentOnesEndTheShell) {
  static const struct {
    const char* name;
    int sig, code;
    int noted, recorded;  // what the handler left: a typed interrupt, an ending signal
    int ended_by;         // the signal that ended the process at once, or 0
  } cases[] = {
      {"Ctrl+C typed", SIGINT, SI_KERNEL, 1, 0, 0},
      {"Ctrl+\\ typed", SIGQUIT, SI_KERNEL, 1, 0, 0},
      {"SIGINT sent", SIGINT, SI_USER, 0, SIGINT, 0},
      {"SIGQUIT sent", SIGQUIT, SI_USER, 0, 0, SIGQUIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t pid = fork_call([&] {
      start_clean_shell();
      install_signal_handlers();
      forget_typed_interrupt();
      send_self(c.sig, c.code);
      return take_typed_interrupt() * 16 + (pending_exit_signal() == c.recorded ? 1 : 0);
    });
    int status = wait_ended(pid, 5000);
    if (c.ended_by) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.ended_by) << status;
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(c.noted, WEXITSTATUS(status) / 16) << "noted as typed";
    EXPECT_EQ(1, WEXITSTATUS(status) % 16) << "the ending signal recorded";
  }
}
