// Which signal ends the shell how, and the cleanup every such end runs.
#include "shell/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/exit_signal.h"
#include "platform/spawn.h"
#include "shell/exchange_file.h"

namespace {

void on_exit_signal(int sig) {
  record_exit_signal(sig);
}

// Ctrl+C and Ctrl+\ typed on the terminal reach the shell only where the menu is not reading
// keys (between two programs of a chain, say): they are the next program's, never the shell's
// end. Sent by another process, SIGINT ends the shell as SIGTERM does, and SIGQUIT as the other
// ending signals do.
void on_interrupt(int sig, siginfo_t* info, void*) {
  if (info && info->si_code > 0) return note_typed_interrupt();
  if (sig == SIGQUIT) return exit_signal_arrived(sig);
  record_exit_signal(sig);
}

void on_other_ending(int sig) {
  exit_signal_arrived(sig);
}

void on_crash(int sig) {
  end_by_signal_now(sig);
}

// The signals given a handler here, so that none is left blocked.
sigset_t handled;

void handle(int sig, void (*fn)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
  sigaddset(&handled, sig);
}

}  // namespace

void install_signal_handlers() {
  sigemptyset(&handled);
  set_exit_cleanup(exchange_file_cleanup);
  // No SA_RESTART: a blocked read or wait must return so the shell can notice the signal.
  // SIGINT's own handler, below, tells one typed on the terminal from one sent.
  for (int sig : clean_end_signals)
    if (sig != SIGINT) handle(sig, on_exit_signal, 0);
  for (int sig : {SIGINT, SIGQUIT}) {
    struct sigaction sa {};
    sa.sa_sigaction = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sigaction(sig, &sa, nullptr);
    sigaddset(&handled, sig);
  }
  // The shell's own faults end it at once, with the terminal given back.
  for (int sig : crash_signals) handle(sig, on_crash, SA_RESETHAND);
  // Every other signal whose default ends the process ends the shell with its own status and
  // core dump, after the terminal is given back and the exchange file removed: at once at the
  // menu, and like SIGTERM while a child runs (the child told and waited for first).
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE})
    handle(sig, on_other_ending, 0);
#ifdef SIGPOLL
  handle(SIGPOLL, on_other_ending, 0);
#endif
#ifdef SIGPWR
  handle(SIGPWR, on_other_ending, 0);
#endif
#ifdef SIGSTKFLT
  handle(SIGSTKFLT, on_other_ending, 0);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, on_other_ending, 0);
  // A parent may have started the shell with some of them blocked (the mask is inherited):
  // blocked, SIGTERM and SIGHUP would never end it.
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}
