// The shell's own dispositions around a program: SIGTSTP, SIGTTIN and SIGTTOU ignored while it
// runs, and each put back as found afterwards, a disposition the shell's starter chose included.
#include "term/resize_and_stop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "process_run.h"

namespace {

bool ignored(int sig) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler == SIG_IGN;
}

}  // namespace

TEST(ResizeAndStop, BackgroundSignalsAreIgnoredOnlyWhileAProgramRuns) {
  for (bool starter_ignores : {false, true}) {
    SCOPED_TRACE(starter_ignores ? "ignored by the starter" : "default");
    // In a child: the dispositions are the process's own.
    process_result r = run_in_child([&] {
      signal(SIGTTIN, starter_ignores ? SIG_IGN : SIG_DFL);
      signal(SIGTTOU, starter_ignores ? SIG_IGN : SIG_DFL);
      term_signals_reset();
      term_signals_install(-1);
      std::printf("menu %d%d ", ignored(SIGTTIN), ignored(SIGTTOU));
      term_signals_ignore_stop();
      std::printf("program %d%d%d ", ignored(SIGTSTP), ignored(SIGTTIN), ignored(SIGTTOU));
      term_signals_install(-1);
      std::printf("back %d%d%d ", ignored(SIGTSTP), ignored(SIGTTIN), ignored(SIGTTOU));
      term_signals_ignore_stop();
      term_signals_restore();
      std::printf("restored %d%d", ignored(SIGTTIN), ignored(SIGTTOU));
    });
    std::string was = starter_ignores ? "11" : "00";
    EXPECT_EQ("menu " + was + " program 111 back 0" + was + " restored " + was, r.out);
  }
}
