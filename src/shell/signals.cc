// Signal handlers that record, and the one place that acts on what they recorded.
#include "shell/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "platform/console.h"
#include "shell/fatal.h"

namespace {

volatile sig_atomic_t exit_signal = 0;
void (*volatile crash_restore)() = nullptr;

// A copy of the exchange path for the crash handler, which may not allocate. A path longer
// than this is still removed on every other way out.
char crash_path[4096];

void on_exit_signal(int sig) {
  exit_signal = sig;
}

void on_crash(int sig) {
  if (crash_restore) crash_restore();
  if (crash_path[0]) unlink(crash_path);
  signal(sig, SIG_DFL);
  raise(sig);
}

void handle(int sig, void (*fn)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_signal_handlers() {
  // No SA_RESTART: a blocked read or wait must return so the shell can notice the signal.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) handle(sig, on_exit_signal, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(sig, on_crash, SA_RESETHAND);
  // Every other signal whose default ends the process still ends it, with its own status and
  // core dump, but only after the terminal is given back and the exchange file removed.
  for (int sig : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
                  SIGSYS, SIGTRAP})
    handle(sig, on_crash, SA_RESETHAND);
}

int pending_exit_signal() {
  return exit_signal;
}

void record_exit_signal(int sig) {
  exit_signal = sig;
}

void check_exit_signal() {
  int sig = exit_signal;
  if (!sig) return;
  console_close();
  remove_exchange_file();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  shell_exit(128 + sig);  // only reached if the signal is ignored from outside
}

void note_exchange_path(const char* path) {
  size_t n = std::strlen(path);
  if (n >= sizeof crash_path) n = 0;
  std::memcpy(crash_path, path, n);
  crash_path[n] = 0;
}

void set_crash_restore(void (*fn)()) {
  crash_restore = fn;
}
