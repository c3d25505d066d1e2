// Run and wait on POSIX: find the program, hand the terminal over, spawn, wait, take it back.
#include "platform/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/exit_signal.h"
#include "platform/program_lookup.h"

extern char** environ;

namespace {

// Far beyond the DOS command tail, well below the kernel's own limit: a list longer than
// this is a runaway, not a command.
constexpr size_t argument_bytes_limit = 128 * 1024;

bool arguments_fit(char* const* argv) {
  size_t total = 0;
  for (char* const* a = argv; *a; ++a) {
    total += std::strlen(*a) + 1;
    if (total > argument_bytes_limit) return false;
  }
  return true;
}

// How long a child told to end, because the shell is ending, is waited for before the shell
// ends without it.
constexpr long child_grace_ms = 2000;

void on_child(int) {}

// The child being waited for, so its own signals to the shell are told apart.
volatile sig_atomic_t waited_child = 0;

// A Ctrl-C or Ctrl-\ typed while no program of the shell was alive, for the next one.
volatile sig_atomic_t typed_interrupt = 0;

// When the last Ctrl-C or Ctrl-\ came that was typed while a program was alive (monotonic
// microseconds, 0 for none). A program already on its way out cannot be stopped by it any more,
// nor can one that ends just after because of it be judged as stopped: one that ends within
// late_interrupt_us of it, of anything else than the signal, hands it on to the next run.
std::atomic<int64_t> typed_while_alive_us{0};
constexpr int64_t late_interrupt_us = 100000;
static_assert(std::atomic<int64_t>::is_always_lock_free, "set in a signal handler");

int64_t monotonic_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Whether the child still runs (or is stopped): not ended, reaped or not.
bool child_alive(pid_t pid) {
  siginfo_t info{};
  return pid > 0 &&
         waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// Ctrl-C and Ctrl-\ typed on the terminal reach the whole foreground group and are the child's,
// as is a SIGINT or SIGQUIT the child sends its group or the shell; one sent to the shell by any
// other process (kill) asks it to end, like SIGTERM. The kernel marks the terminal's signals
// SI_KERNEL; those sent by a process carry a code of 0 or below and the sender's pid.
void on_interrupt(int sig, siginfo_t* info, void*) {
  if (info && info->si_code > 0) return note_typed_interrupt();
  if (info && info->si_pid != waited_child) record_exit_signal(sig);
}

// What a choice's runs change, from before the first to after the last, and put back then.
struct run_scope_state {
  int depth = 0;  // runs_begin calls not yet ended
  struct sigaction old_int {
  }, old_quit{}, old_chld{};
  sigset_t old_mask{};
  sigset_t wait_set{};  // what the wait takes: every signal it lets through
};

run_scope_state run_scope;

// Delivers sig, taken by the wait, to its handler as if it had come while the wait let it
// through: raised again, then let through a moment.
void redeliver(int sig) {
  sigset_t one, was;
  sigemptyset(&one);
  sigaddset(&one, sig);
  raise(sig);
  pthread_sigmask(SIG_UNBLOCK, &one, &was);
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

// One signal the wait took, judged as its handler would: SIGINT and SIGQUIT by on_interrupt,
// except that one typed on the terminal while the child was just starting (pass_to) is passed
// to it (it missed it if it was typed before the child joined the group; one typed just after
// reached both, and the child then gets the one signal it already has). SIGCHLD is the caller's.
void take_one(int sig, siginfo_t* info, pid_t pass_to) {
  if (sig == SIGCHLD) return;
  if (sig != SIGINT && sig != SIGQUIT) return redeliver(sig);
  if (pass_to > 0 && info->si_code > 0)
    kill(pass_to, sig);
  else
    on_interrupt(sig, info, nullptr);
}

// Takes every signal already there, without waiting, and judges each.
void take_pending() {
  siginfo_t info;
  timespec now = {0, 0};
  for (int sig; (sig = sigtimedwait(&run_scope.wait_set, &info, &now)) > 0;)
    take_one(sig, &info, 0);
}

// 0 once started, else the errno value of the failure.
int spawn_child(const std::string& path, char* const* argv, pid_t* pid) {
  posix_spawnattr_t attr;
  if (int rc = posix_spawnattr_init(&attr); rc != 0) return rc;
  // The child starts with every signal at its default and none blocked, whatever the shell
  // ignores or blocks for itself.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  int rc = posix_spawn(pid, path.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return rc;
}

// Why a program word found nothing to run: a file named by a path that is there but cannot be
// run is refused, anything else is missing.
int lookup_error(const char* program) {
  return std::strchr(program, '/') && access(program, F_OK) == 0 ? EACCES : ENOENT;
}

// Why a file could not be started that a look would have told first: it is gone, or no longer a
// program that may be run.
bool file_gone(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == ELOOP ||
         error == ENAMETOOLONG;
}

int run_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  int sig = WTERMSIG(status);
  return sig == SIGINT || sig == SIGQUIT ? run_status_interrupted : run_status_signal_base + sig;
}

timespec monotonic_after(long ms) {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += ms / 1000;
  t.tv_nsec += (ms % 1000) * 1000000;
  if (t.tv_nsec >= 1000000000) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000;
  }
  return t;
}

// The time from now until deadline into *left; false once it has passed.
bool time_left(const timespec& deadline, timespec* left) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  left->tv_sec = deadline.tv_sec - now.tv_sec;
  left->tv_nsec = deadline.tv_nsec - now.tv_nsec;
  if (left->tv_nsec < 0) {
    left->tv_sec -= 1;
    left->tv_nsec += 1000000000;
  }
  return left->tv_sec >= 0;
}

// Whether a stop is one the terminal asked for: Ctrl+Z (SIGTSTP, also as an editor stops its
// whole group), or a read or write from the background. A SIGSTOP is whoever sent it's to end.
bool stopped_by_terminal(int status) {
  return WIFSTOPPED(status) && WSTOPSIG(status) != SIGSTOP;
}

// Waits for the child alone; a stop is not an end. A stop the terminal asked for is followed:
// the console stops the shell's job too, and once the job holds the terminal again the child's
// group is continued. A terminating signal recorded for the shell is passed to the child once;
// from then on the child has child_grace_ms to end, and a child still running after that is
// left (run_not_started). The wait is sigtimedwait on every signal it lets through: a change
// of the child's comes as SIGCHLD, and anything else is judged as its handler would, so nothing
// that came after the last look at the record is missed and no handler wakes the shell.
int wait_child(pid_t pid) {
  bool passed = false;
  // Until the first look finds nothing more, or the child's first change: the child's first
  // moment, when a Ctrl-C typed before it joined the group is passed to it.
  bool starting = true;
  timespec deadline{};
  for (;;) {
    int sig = pending_exit_signal();
    if (sig && !passed) {
      kill(pid, sig);
      passed = true;
      deadline = monotonic_after(child_grace_ms);
    }
    timespec left{};
    if (starting) {
      left = {0, 0};
    } else if (passed && !time_left(deadline, &left)) {
      return run_not_started;
    }
    siginfo_t info;
    int got = sigtimedwait(&run_scope.wait_set, &info, starting || passed ? &left : nullptr);
    if (got < 0) {
      if (errno == EAGAIN) starting = false;
      continue;
    }
    if (got != SIGCHLD) {
      take_one(got, &info, starting ? pid : 0);
      continue;
    }
    starting = false;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (r == pid && stopped_by_terminal(status)) {
      console_program_stopped();
      // The group the shell and its programs share: the program and whatever it started.
      kill(0, SIGCONT);
      continue;
    }
    if (r == pid && WIFSTOPPED(status)) continue;
    if (r == pid) return run_status(status);
    if (r < 0 && errno != EINTR) return run_not_started;
  }
}

}  // namespace

void note_typed_interrupt() {
  if (!child_alive(waited_child))
    typed_interrupt = 1;
  else
    typed_while_alive_us = monotonic_us();
}

int take_typed_interrupt() {
  int typed = typed_interrupt;
  typed_interrupt = 0;
  return typed;
}

void forget_typed_interrupt() {
  typed_interrupt = 0;
}

void runs_begin() {
  if (run_scope.depth++ > 0) return;
  struct sigaction interrupt {};
  interrupt.sa_sigaction = on_interrupt;
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = SA_SIGINFO;
  sigaction(SIGINT, &interrupt, &run_scope.old_int);
  sigaction(SIGQUIT, &interrupt, &run_scope.old_quit);
  // A handler, not the ignore a starter may have left: an ignored SIGCHLD would reap the child
  // before the wait could see its status. The wait takes it while blocked; the handler never runs.
  struct sigaction chld {};
  chld.sa_handler = on_child;
  sigemptyset(&chld.sa_mask);
  chld.sa_flags = 0;
  sigaction(SIGCHLD, &chld, &run_scope.old_chld);
  sigset_t block;
  fill_waitable_signals(&block);
  sigprocmask(SIG_BLOCK, &block, &run_scope.old_mask);
  // The wait lets through what the shell let through, and always what ends it and SIGCHLD.
  run_scope.wait_set = block;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&run_scope.old_mask, sig) == 1) sigdelset(&run_scope.wait_set, sig);
  for (int sig : clean_end_signals) sigaddset(&run_scope.wait_set, sig);
  for (int sig : {SIGCHLD, SIGQUIT}) sigaddset(&run_scope.wait_set, sig);
  exit_signal_defer(1);
}

void runs_end() {
  if (--run_scope.depth > 0) return;
  // The console's own handling of the stop signals first: a stop that came after the last wait
  // is the shell's, as one that comes at the menu is.
  console_lend_end();
  // Signals still pending reach the wait's handlers first: a Ctrl-C is left to the child, and
  // any other ending signal is recorded for check_exit_signal rather than acted on here.
  sigprocmask(SIG_SETMASK, &run_scope.old_mask, nullptr);
  sigaction(SIGCHLD, &run_scope.old_chld, nullptr);
  sigaction(SIGQUIT, &run_scope.old_quit, nullptr);
  sigaction(SIGINT, &run_scope.old_int, nullptr);
  exit_signal_defer(0);
  check_exit_signal();
}

int run_and_wait(const char* program, char* const* argv, lookup_memory* lookups, int* start_error) {
  int unused = 0;
  int* error = start_error ? start_error : &unused;
  *error = 0;
  if (!arguments_fit(argv)) {
    *error = E2BIG;
    return run_not_started;
  }
  std::string path;
  const char* path_list = dos_getenv("PATH");
  // A file the chain found before is started without a look: starting it tells whether it is
  // still there, and only then is it looked up afresh.
  const std::string* kept = lookups ? lookup_kept(*lookups, program, path_list) : nullptr;
  if (kept) {
    path = *kept;
  } else if (!lookup_program(program, path_list, &path, lookups)) {
    *error = lookup_error(program);
    return run_not_started;
  }
  check_exit_signal();
  runs_begin();
  console_release();
  pid_t pid = -1;
  int status = run_not_started;
  // A Ctrl-C or Ctrl-\ typed since the last program ended is this one's: it is not started, and
  // the run reads as stopped by it. Nor is one started once the shell is to end. Whatever came
  // since the last wait is still blocked: it is taken first.
  take_pending();
  if (take_typed_interrupt()) {
    status = run_status_interrupted;
  } else if (pending_exit_signal()) {
    *error = EINTR;
  } else if ((*error = spawn_child(path, argv, &pid)) != 0 && kept && file_gone(*error)) {
    lookup_forget(lookups, program, path_list);
    if (lookup_program(program, path_list, &path, lookups))
      *error = spawn_child(path, argv, &pid);
    else
      *error = lookup_error(program);
  }
  if (*error == 0 && pid > 0) {
    waited_child = pid;
    typed_while_alive_us = 0;
    status = wait_child(pid);
    // The Ctrl-C that stopped the program may have reached the shell too, and still be pending:
    // it is spent, not the next run's. Any other signal still pending waits for the next look.
    // Nothing the child itself sent can be left: the wait takes a signal it sent before its
    // SIGCHLD, which comes only once it has ended.
    if (status == run_status_interrupted) take_pending();
    waited_child = 0;
    int64_t typed = typed_while_alive_us;
    if (typed && status != run_status_interrupted && monotonic_us() - typed <= late_interrupt_us)
      typed_interrupt = 1;
  }
  if (status == run_status_interrupted) forget_typed_interrupt();
  // Raw again before the shell's own SIGINT handler returns: from then on Ctrl-C is a key.
  console_reclaim();
  runs_end();
  check_exit_signal();
  return status;
}
