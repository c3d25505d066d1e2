// Recording handlers for SIGWINCH, SIGTSTP and SIGCONT, and stopping the process group on request.
#include "term/resize_and_stop.h"

#include <signal.h>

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
  bool saved = false;              // the handlers are installed and the saved dispositions valid
  struct sigaction saved_ttin {};  // what SIGTTIN and SIGTTOU were before a program ran
  struct sigaction saved_ttou {};
  bool background_ignored = false;  // they are ignored for a program, saved_ttin/ttou valid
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

void handle(int sig, void (*fn)(int), struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the key wait must wake up to act on it
  sigaction(sig, &sa, old);
}

int take(volatile sig_atomic_t* flag) {
  if (!*flag) return 0;
  *flag = 0;
  return 1;
}

// SIGTTIN and SIGTTOU as they were before the program ran.
void put_back_background_signals() {
  if (!signal_record.background_ignored) return;
  sigaction(SIGTTIN, &signal_record.saved_ttin, nullptr);
  sigaction(SIGTTOU, &signal_record.saved_ttou, nullptr);
  signal_record.background_ignored = false;
}

}  // namespace

void term_signals_reset() {
  term_signals_restore();
  signal_record.resized = 0;
  signal_record.stop_asked = 0;
  signal_record.continued = 0;
}

void term_signals_install() {
  put_back_background_signals();
  handle(SIGWINCH, on_winch, signal_record.saved ? nullptr : &signal_record.saved_winch);
  handle(SIGTSTP, on_tstp, signal_record.saved ? nullptr : &signal_record.saved_tstp);
  handle(SIGCONT, on_cont, signal_record.saved ? nullptr : &signal_record.saved_cont);
  signal_record.saved = true;
}

void term_signals_restore() {
  put_back_background_signals();
  if (!signal_record.saved) return;
  sigaction(SIGWINCH, &signal_record.saved_winch, nullptr);
  sigaction(SIGTSTP, &signal_record.saved_tstp, nullptr);
  sigaction(SIGCONT, &signal_record.saved_cont, nullptr);
  signal_record.saved = false;
}

void term_signals_ignore_stop() {
  signal(SIGTSTP, SIG_IGN);
  // A program that reads or sets the terminal while another group holds it stops with its
  // whole group: the shell, which does neither while the program runs, stays out of that stop
  // and takes the terminal back for the program once the other group is gone.
  if (signal_record.background_ignored) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTIN, &ignore, &signal_record.saved_ttin);
  sigaction(SIGTTOU, &ignore, &signal_record.saved_ttou);
  signal_record.background_ignored = true;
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
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(set, sig);
}

void term_stop_group(int sig) {
  struct sigaction old;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &old);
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
