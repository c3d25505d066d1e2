// The terminal's own signals: window size changes, stop requests and resumption. The handlers
// only record; read_key and pace act on what they recorded.
#pragma once
#include <signal.h>

// Puts back the dispositions if the handlers are installed and forgets what they recorded;
// the terminal calls it as it takes a terminal over.
void term_signals_reset();
// Installs the handlers (SIGWINCH, SIGTSTP, SIGCONT), saving the dispositions found the first
// time so term_signals_restore can put them back.
void term_signals_install();
// Puts back the dispositions found at the first install.
void term_signals_restore();
// SIGTSTP ignored while a program runs: Ctrl+Z stops the program, and the shell follows once it
// has seen it stopped (an editor's stop of its whole group included). SIGTTIN and SIGTTOU too,
// till term_signals_install or term_signals_restore puts them back: a program's read from the
// background stops the program alone.
void term_signals_ignore_stop();
// Each returns 1 once per recorded signal (and clears it), else 0.
int term_take_resize();
int term_take_stop();
int term_take_continue();
// 1 when any of them is recorded and not yet taken, else 0; clears nothing.
int term_events_pending();
// Adds the signals these handlers record to set.
void term_signals_add(sigset_t* set);
// Stops the process group by sig (SIGTSTP or SIGTTOU), at its default for the while, as a
// job's stop does; returns once the process has been continued.
void term_stop_group(int sig);
// Forgets a recorded SIGCONT: the shell continued its own group, or was continued with it.
void term_forget_continue();
