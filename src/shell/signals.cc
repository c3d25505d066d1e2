// Which signal ends the shell how, and the cleanup every such end runs.
#include "shell/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/exit_signal.h"

namespace {

// A copy of the exchange path that a handler can read without allocating: replaced whole,
// never changed in place, so a handler sees either the old path or the new one.
char* volatile exchange_copy = nullptr;

void remove_noted_exchange() {
  if (char* path = exchange_copy) unlink(path);
}

void on_exit_signal(int sig) {
  record_exit_signal(sig);
}

void on_crash(int sig) {
  end_by_signal_now(sig);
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
  set_exit_cleanup(remove_noted_exchange);
  // No SA_RESTART: a blocked read or wait must return so the shell can notice the signal.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) handle(sig, on_exit_signal, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(sig, on_crash, SA_RESETHAND);
  // Every other signal whose default ends the process still ends it, with its own status and
  // core dump, but only after the terminal is given back and the exchange file removed.
  for (int sig : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
                  SIGSYS, SIGTRAP})
    handle(sig, on_crash, SA_RESETHAND);
}

void note_exchange_path(const char* path) {
  char* copy = path[0] ? strdup(path) : nullptr;
  char* old = exchange_copy;
  exchange_copy = copy;
  std::free(old);
}
