// Recording handlers for SIGWINCH, SIGTSTP and SIGCONT, and stopping the process on request.
#include "term/resize_and_stop.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stop_asked = 0;
volatile sig_atomic_t continued = 0;

struct sigaction saved_winch, saved_tstp, saved_cont;
bool saved = false;

void on_winch(int) {
  resized = 1;
}
void on_tstp(int) {
  stop_asked = 1;
}
void on_cont(int) {
  continued = 1;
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

}  // namespace

void term_signals_install() {
  handle(SIGWINCH, on_winch, saved ? nullptr : &saved_winch);
  handle(SIGTSTP, on_tstp, saved ? nullptr : &saved_tstp);
  handle(SIGCONT, on_cont, saved ? nullptr : &saved_cont);
  saved = true;
}

void term_signals_restore() {
  if (!saved) return;
  sigaction(SIGWINCH, &saved_winch, nullptr);
  sigaction(SIGTSTP, &saved_tstp, nullptr);
  sigaction(SIGCONT, &saved_cont, nullptr);
  saved = false;
}

void term_signals_default_stop() {
  signal(SIGTSTP, SIG_DFL);
}

int term_take_resize() {
  return take(&resized);
}
int term_take_stop() {
  return take(&stop_asked);
}
int term_take_continue() {
  return take(&continued);
}

int term_events_pending() {
  return resized || stop_asked || continued;
}

void term_signals_add(sigset_t* set) {
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(set, sig);
}

void term_stop_self() {
  struct sigaction old;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &old);
  sigset_t set, was;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &was);
  raise(SIGTSTP);  // stops here until SIGCONT (an orphaned group discards it: we go on)
  sigprocmask(SIG_SETMASK, &was, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
  continued = 0;  // this resumption is handled by the caller
}
