// The foreground process group: the shell's own group, the job's group for a stop and at the
// end, and a group a program left holding the terminal waited out.
#include "term/foreground.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/exit_signal.h"
#include "platform/process_group.h"
#include "term/resize_and_stop.h"

namespace {

// How often a terminal held by another group is looked at again.
constexpr long recheck_ns = 50 * 1000 * 1000L;

// A group outside the foreground may set it only with SIGTTOU held.
void give_foreground(int fd, pid_t pgrp) {
  sigset_t ttou, was;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &was);
  tcsetpgrp(fd, pgrp);
  sigprocmask(SIG_SETMASK, &was, nullptr);
}

// Sleeps a moment with every signal let through, so whatever they record is seen. False once a
// terminating signal is recorded.
bool nap() {
  sigset_t none;
  sigemptyset(&none);
  timespec ts = {0, recheck_ns};
  ppoll(nullptr, 0, &ts, &none);
  return !pending_exit_signal();
}

}  // namespace

void foreground_open(foreground_state* f, int fd, bool suspend_allowed) {
  *f = foreground_state{};
  f->fd = fd;
  f->suspend = suspend_allowed;
  pid_t started_in = getpgrp();
  f->group = started_in;
  if (started_in == getpid() || tcgetpgrp(fd) != started_in) return;
  if (setpgid(0, 0) != 0) return;
  f->group = getpid();
  f->job = started_in;
  give_foreground(fd, getpid());
}

void foreground_close(const foreground_state& f) {
  if (!f.job || tcgetpgrp(f.fd) != getpgrp()) return;
  // Rejoined first, so that whatever the shell still writes comes from the foreground.
  setpgid(0, f.job);
  give_foreground(f.fd, f.job);
}

int foreground_held(const foreground_state& f) {
  pid_t holder = tcgetpgrp(f.fd);
  return holder <= 0 || holder == getpgrp();
}

void foreground_reclaim(foreground_state* f) {
  for (;;) {
    pid_t holder = tcgetpgrp(f->fd);
    pid_t ours = f->group;
    if (holder <= 0 || holder == ours) break;
    // The job's group got it back from a job-control shell's fg; a group of zombies, or of
    // nobody, will never give it back.
    if (holder == f->job || !process_group_live(holder)) {
      give_foreground(f->fd, ours);
      break;
    }
    f->away = true;
    if (!nap()) return;
  }
  f->away = false;
}

namespace {

// Stops the job by sig and returns once it holds the terminal again (see foreground_stop_job).
void stop_until_held(foreground_state* f, int sig) {
  // Back into the job's group, so that the job stops as one; when that group is gone, only the
  // shell's own stops.
  if (f->job && setpgid(0, f->job) != 0) f->job = 0;
  f->group = getpgrp();
  if (f->job && sig == SIGTSTP) give_foreground(f->fd, f->job);
  for (;;) {
    term_stop_group(sig);
    if (foreground_held(*f)) break;
    if (!process_group_live(tcgetpgrp(f->fd))) {
      give_foreground(f->fd, getpgrp());
      break;
    }
    // Continued in the background: stopped again as any job that wants its terminal, till fg.
    // Where no job control waits for that stop (an orphaned group) it is discarded, and the
    // terminal is looked at again a moment later.
    if (sig == SIGTTOU && !nap()) {
      f->away = true;
      return;
    }
    sig = SIGTTOU;
  }
  if (f->job) {
    setpgid(0, 0);
    give_foreground(f->fd, getpid());
  }
  f->group = getpgrp();
  f->away = false;
}

}  // namespace

int foreground_stop_job(foreground_state* f) {
  if (!f->suspend) return -1;
  stop_until_held(f, SIGTSTP);
  return 0;
}

void foreground_wait_held(foreground_state* f) {
  if (!foreground_held(*f)) stop_until_held(f, SIGTTOU);
}
