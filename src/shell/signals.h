// Signals from outside: SIGTERM, SIGHUP and SIGINT end the shell cleanly; a crash signal, or any
// other whose default ends the process (SIGQUIT, SIGUSR1, SIGALRM...), still gives the terminal
// back and removes the exchange file.
#pragma once

// Installs the handlers. The handlers only record the signal; see check_exit_signal.
void install_signal_handlers();
// The recorded terminating signal, or 0.
int pending_exit_signal();
// Records sig as the terminating signal, as the handlers do; async-signal-safe.
void record_exit_signal(int sig);
// When a terminating signal was recorded: gives the terminal back, removes the exchange file
// and ends the process by that signal. Called wherever the shell waits (key reads, child waits).
void check_exit_signal();
// Keeps the exchange path where a crash handler can reach it without allocating.
void note_exchange_path(const char* path);
// Lets a crash handler restore the terminal: fn must be async-signal-safe.
void set_crash_restore(void (*fn)());
