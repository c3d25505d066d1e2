// The record of a signal that ends the process, and the one place that acts on it: the
// terminal given back, the caller's cleanup run, then the end by that signal.
#pragma once
#include <signal.h>

// The signals sent to end the shell cleanly: their handlers record them, and every wait wakes
// for them so that check_exit_signal acts on them.
constexpr int clean_end_signals[] = {SIGTERM, SIGHUP, SIGINT};
// The faults of the process itself: they end it at once, and no wait can hold them back.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// The recorded terminating signal, or 0.
int pending_exit_signal();
// Records sig as the terminating signal; async-signal-safe, for the handlers.
void record_exit_signal(int sig);
// When a terminating signal was recorded: runs the exit cleanup, gives the terminal back
// (console_leave) and ends the process by that signal. Called wherever the process waits.
void check_exit_signal();
// The cleanup every end by a signal runs (the shell removes its exchange file); fn must be
// async-signal-safe, since a crash runs it inside the handler. nullptr: none.
void set_exit_cleanup(void (*fn)());
// What gives the terminal back from inside a crash handler; fn must be async-signal-safe.
void set_crash_restore(void (*fn)());
// Removes what the cleanup removes, then gives the terminal back as a crash does, allocating
// nothing: for a way out that can count on nothing. The cleanup comes first, so that a terminal
// that takes no output cannot keep the exchange file behind. Async-signal-safe.
void restore_and_clean_now();
// For a crash handler: runs the cleanup, restores the terminal and ends the process by sig
// with its default action (a core dump where that is the default). Async-signal-safe.
[[noreturn]] void end_by_signal_now(int sig);
// Ends the process by sig, with sig at its default and unblocked; only if sig is ignored from
// outside does it come back, and then the process ends with the status a shell would show.
// Async-signal-safe.
[[noreturn]] void exit_by_signal(int sig);
// While on (a child runs and is to be told first), exit_signal_arrived records its signal
// instead of ending the process.
void exit_signal_defer(int on);
// For the handlers of signals that end the process: while deferred records sig, otherwise ends
// the process at once as end_by_signal_now does. Async-signal-safe.
void exit_signal_arrived(int sig);
// Fills set with every signal except the faults of the process itself (SIGSEGV and the like),
// which cannot be held back: what a wait blocks everywhere but in the wait, so that a signal
// recorded after the last look at the record still wakes it.
void fill_waitable_signals(sigset_t* set);
// Forgets the recorded signal, the deferral and both callbacks.
void exit_signal_reset();
