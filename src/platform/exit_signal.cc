// The terminating-signal record and the end it leads to.
#include "platform/exit_signal.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/console.h"

namespace {

volatile sig_atomic_t exit_signal = 0;
void (*volatile exit_cleanup)() = nullptr;
void (*volatile crash_restore)() = nullptr;
volatile sig_atomic_t deferred = 0;

}  // namespace

int pending_exit_signal() {
  return exit_signal;
}

void record_exit_signal(int sig) {
  exit_signal = sig;
}

void check_exit_signal() {
  int sig = exit_signal;
  if (!sig) return;
  // Every way out leaves the screen as the normal shutdown does, not the menu under the prompt.
  console_leave();
  if (exit_cleanup) exit_cleanup();
  exit_by_signal(sig);
}

void set_exit_cleanup(void (*fn)()) {
  exit_cleanup = fn;
}

void set_crash_restore(void (*fn)()) {
  crash_restore = fn;
}

void end_by_signal_now(int sig) {
  if (crash_restore) crash_restore();
  if (exit_cleanup) exit_cleanup();
  exit_by_signal(sig);
}

void exit_signal_defer(int on) {
  deferred = on;
}

void exit_signal_arrived(int sig) {
  if (!deferred) end_by_signal_now(sig);
  record_exit_signal(sig);
}

void fill_waitable_signals(sigset_t* set) {
  sigfillset(set);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(set, sig);
}

void exit_signal_reset() {
  exit_signal = 0;
  deferred = 0;
  exit_cleanup = nullptr;
  crash_restore = nullptr;
}

void exit_by_signal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}
