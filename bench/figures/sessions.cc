// The cost of one more session: PSS of each of many copies waiting at once.
#include "sessions.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// Starts the copies first, then polls them until each one has been seen waiting or the limit
// passes, so the PSS readings are taken while the copies share memory. Keys go out only after the
// last reading, and then each started copy is reaped and its terminal closed. A failed start keeps
// pid -1 and is passed over.
struct session {
  pid_t pid = -1;
  int master = -1;
  bool waiting = false;
};

void drain(int master) {
  char buf[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || read(master, buf, sizeof buf) <= 0) return;
  }
}

}  // namespace

sessions_result sessions_pss(const pty_run_options& o, int count, const char* leave) {
  sessions_result r;
  std::vector<session> all(static_cast<size_t>(count));
  for (session& s : all) {
    s.pid = pty_start(o, &s.master);
    if (s.pid > 0) ++r.started;
  }
  double start = mono_ms();
  for (;;) {
    int left = 0;
    for (session& s : all) {
      if (s.pid <= 0 || s.waiting) continue;
      // Unread output could fill the terminal and block the program in a write, short of its wait.
      drain(s.master);
      // An answer of -1 counts as not waiting, so such a copy holds the loop until limit_ms.
      s.waiting = pty_key_wait(s.pid) == 1;
      if (!s.waiting) ++left;
    }
    if (left == 0 || mono_ms() - start > o.limit_ms) break;
    usleep(1000);
  }
  for (session& s : all)
    if (s.waiting) r.pss_kib.push_back(proc_kib(s.pid, "smaps_rollup", "Pss:"));
  std::string keys = leave;
  for (session& s : all)
    if (s.pid > 0 && write(s.master, keys.data(), keys.size()) < 0) {
      // Gone already; reaped below.
    }
  double end = mono_ms();
  for (session& s : all) {
    if (s.pid <= 0) continue;
    int status = 0;
    while (waitpid(s.pid, &status, WNOHANG) == 0) {
      drain(s.master);
      if (mono_ms() - end > 3000) {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, &status, 0);
        break;
      }
      usleep(1000);
    }
    close(s.master);
  }
  return r;
}
