// The record of a signal that ends the process, and the one place that acts on it: the
// terminal given back, the caller's cleanup run, then the end by that signal.
#pragma once

// The recorded terminating signal, or 0.
int pending_exit_signal();
// Records sig as the terminating signal; async-signal-safe, for the handlers.
void record_exit_signal(int sig);
// When a terminating signal was recorded: gives the terminal back (console_leave), runs the
// exit cleanup and ends the process by that signal. Called wherever the process waits.
void check_exit_signal();
// The cleanup every end by a signal runs (the shell removes its exchange file); fn must be
// async-signal-safe, since a crash runs it inside the handler. nullptr: none.
void set_exit_cleanup(void (*fn)());
// What gives the terminal back from inside a crash handler; fn must be async-signal-safe.
void set_crash_restore(void (*fn)());
// For a crash handler: restores the terminal, runs the cleanup and ends the process by sig
// with its default action (a core dump where that is the default). Async-signal-safe.
[[noreturn]] void end_by_signal_now(int sig);
// Ends the process by sig, with sig at its default and unblocked; only if sig is ignored from
// outside does it come back, and then the process ends with the status a shell would show.
// Async-signal-safe.
[[noreturn]] void exit_by_signal(int sig);
// Forgets the recorded signal and both callbacks.
void exit_signal_reset();
