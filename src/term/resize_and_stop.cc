// Recording handlers for SIGWINCH, SIGTSTP, SIGCONT, SIGTTIN and SIGTTOU, and stopping the
// process group on request.
#include "term/resize_and_stop.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <initializer_list>

namespace {

// What the handlers recorded, and the dispositions they replaced. One record, because a
// process has one set of handlers; term_signals_reset starts it afresh.
struct resize_and_stop_state {
  volatile sig_atomic_t resized = 0;     // SIGWINCH came: the size is to be read again
  volatile sig_atomic_t stop_asked = 0;  // SIGTSTP came: the shell is to stop itself
  volatile sig_atomic_t continued = 0;   // SIGCONT came: someone else ran meanwhile
  struct sigaction saved_winch {};       // the dispositions found at the first install
  struct sigaction saved_tstp {};
  struct sigaction saved_cont {};
  struct sigaction saved_ttin {};
  struct sigaction saved_ttou {};
  bool saved = false;          // the handlers are installed and the saved dispositions valid
  bool stops_ignored = false;  // term_signals_ignore_stop holds: a program's or a choice's
  int fd = -1;                 // the terminal, to tell a stop request from a wish for the terminal
};

resize_and_stop_state signal_record;

void on_winch(int) {
  signal_record.resized = 1;
}
void on_tstp(int) {
  signal_record.stop_asked = 1;
}
void on_cont(int) {
  signal_record.continued = 1;
}

// The default stop of the process alone, from inside the handler that replaced it.
void stop_as_default(int sig) {
  struct sigaction dfl {
  }, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &old);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(sig, &old, nullptr);
}

// SIGTTIN and SIGTTOU. The kernel sends them to a group that touches its terminal from the
// background: the default stop is right then, as for any job that wants its terminal. Sent by
// another process while the shell's own group holds the terminal, that stop would stop the
// shell alone, its group not the job a job-control shell waits on (under sh -c, say): nothing
// would bring it back. There they are a stop request, as SIGTSTP is.
void on_tty_stop(int sig, siginfo_t* info, void*) {
  int saved_errno = errno;
  pid_t holder = tcgetpgrp(signal_record.fd);
  if (holder > 0 && holder != getpgrp()) {
    stop_as_default(sig);
  } else if (!info || info->si_code <= 0) {
    signal_record.stop_asked =
        1;  // the kernel's, come late for a terminal held again, asks for nothing
  }
  errno = saved_errno;
}

void handle(int sig, void (*fn)(int), struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the key wait must wake up to act on it
  sigaction(sig, &sa, old);
}

// The tty signals' handler, unless whoever started the shell ignores the signal: that starter
// wants no stop for it (and lets reads and writes from the background through).
void handle_tty(int sig, struct sigaction* saved, bool first) {
  if (first) sigaction(sig, nullptr, saved);
  if (saved->sa_handler == SIG_IGN) {
    signal(sig, SIG_IGN);
    return;
  }
  struct sigaction sa {};
  sa.sa_sigaction = on_tty_stop;
  sigemptyset(&sa.sa_mask);
  // Restarted, as the interrupted read, write or mode change is after a default stop.
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

int take(volatile sig_atomic_t* flag) {
  if (!*flag) return 0;
  *flag = 0;
  return 1;
}

}  // namespace

void term_signals_reset() {
  term_signals_restore();
  signal_record.resized = 0;
  signal_record.stop_asked = 0;
  signal_record.continued = 0;
}

void term_signals_install(int fd) {
  signal_record.fd = fd;
  handle(SIGWINCH, on_winch, signal_record.saved ? nullptr : &signal_record.saved_winch);
  handle(SIGTSTP, on_tstp, signal_record.saved ? nullptr : &signal_record.saved_tstp);
  handle(SIGCONT, on_cont, signal_record.saved ? nullptr : &signal_record.saved_cont);
  handle_tty(SIGTTIN, &signal_record.saved_ttin, !signal_record.saved);
  handle_tty(SIGTTOU, &signal_record.saved_ttou, !signal_record.saved);
  signal_record.saved = true;
  signal_record.stops_ignored = false;
}

void term_signals_restore() {
  if (!signal_record.saved) return;
  sigaction(SIGWINCH, &signal_record.saved_winch, nullptr);
  sigaction(SIGTSTP, &signal_record.saved_tstp, nullptr);
  sigaction(SIGCONT, &signal_record.saved_cont, nullptr);
  sigaction(SIGTTIN, &signal_record.saved_ttin, nullptr);
  sigaction(SIGTTOU, &signal_record.saved_ttou, nullptr);
  signal_record.saved = false;
  signal_record.stops_ignored = false;
}

void term_signals_ignore_stop() {
  if (signal_record.stops_ignored) return;
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) signal(sig, SIG_IGN);
  signal_record.stops_ignored = true;
}

int term_stops_ignored() {
  return signal_record.stops_ignored;
}

int term_starter_ignores_stop() {
  struct sigaction now {};
  if (!signal_record.saved) sigaction(SIGTSTP, nullptr, &now);
  return (signal_record.saved ? signal_record.saved_tstp : now).sa_handler == SIG_IGN;
}

int term_take_resize() {
  return take(&signal_record.resized);
}
int term_take_stop() {
  return take(&signal_record.stop_asked);
}
int term_take_continue() {
  return take(&signal_record.continued);
}

int term_events_pending() {
  return signal_record.resized || signal_record.stop_asked || signal_record.continued;
}

void term_signals_add(sigset_t* set) {
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT, SIGTTIN, SIGTTOU}) sigaddset(set, sig);
}

void term_stop_group(int sig) {
  struct sigaction old;
  struct sigaction ign {
  }, dfl{};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // Ignored a moment first, which drops a copy still pending: the Ctrl+Z that stopped a program
  // reached the shell too while its runs kept every signal blocked, and is not a second stop.
  sigaction(sig, &ign, &old);
  sigaction(sig, &dfl, nullptr);
  sigset_t set, was;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, &was);
  // The whole group stops here until SIGCONT (an orphaned group discards it: we go on).
  kill(0, sig);
  sigprocmask(SIG_SETMASK, &was, nullptr);
  sigaction(sig, &old, nullptr);
  signal_record.continued = 0;  // this resumption is handled by the caller
}

void term_forget_continue() {
  signal_record.continued = 0;
}
