// The terminating-signal record and the end it leads to.
#include "platform/exit_signal.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/console.h"

namespace {

// Shared with the signal handlers, so every field is one the handlers can read and write.
struct exit_signal_state {
  volatile sig_atomic_t signal = 0;            // the terminating signal recorded, 0 for none
  volatile sig_atomic_t deferred = 0;          // a child runs: record the signal, act later
  void (*volatile cleanup)() = nullptr;        // the caller's cleanup at every end by a signal
  void (*volatile crash_restore)() = nullptr;  // gives the terminal back from a crash handler
};

exit_signal_state exit_record;

}  // namespace

int pending_exit_signal() {
  return exit_record.signal;
}

void record_exit_signal(int sig) {
  exit_record.signal = sig;
}

void check_exit_signal() {
  int sig = exit_record.signal;
  if (!sig) return;
  // The cleanup first: it needs nothing of the terminal, which may take no more output.
  if (exit_record.cleanup) exit_record.cleanup();
  // Every way out leaves the screen as the normal shutdown does, not the menu under the prompt.
  console_leave();
  exit_by_signal(sig);
}

void set_exit_cleanup(void (*fn)()) {
  exit_record.cleanup = fn;
}

void set_crash_restore(void (*fn)()) {
  exit_record.crash_restore = fn;
}

void restore_and_clean_now() {
  if (exit_record.cleanup) exit_record.cleanup();
  if (exit_record.crash_restore) exit_record.crash_restore();
}

void end_by_signal_now(int sig) {
  restore_and_clean_now();
  exit_by_signal(sig);
}

void exit_signal_defer(int on) {
  exit_record.deferred = on;
}

void exit_signal_arrived(int sig) {
  if (!exit_record.deferred) end_by_signal_now(sig);
  record_exit_signal(sig);
}

void fill_waitable_signals(sigset_t* set) {
  sigfillset(set);
  for (int sig : crash_signals) sigdelset(set, sig);
}

void exit_signal_reset() {
  exit_record.signal = 0;
  exit_record.deferred = 0;
  exit_record.cleanup = nullptr;
  exit_record.crash_restore = nullptr;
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
