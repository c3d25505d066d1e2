// The terminal's own signals: window size changes, stop requests and resumption. The handlers
// only record (but for SIGTTIN and SIGTTOU from the background, which stop as by default);
// read_key and pace act on what they recorded.
#pragma once
#include <signal.h>

// Puts back the dispositions if the handlers are installed and forgets what they recorded;
// the terminal calls it as it takes a terminal over.
void term_signals_reset();
// Installs the handlers (SIGWINCH, SIGTSTP, SIGCONT, SIGTTIN, SIGTTOU), saving the dispositions
// found the first time so term_signals_restore can put them back; fd is the terminal, whose
// foreground group tells a SIGTTIN or SIGTTOU sent as a stop request (the shell's group holds
// it) from one for a read or write from the background. A tty signal the starter ignores stays
// ignored.
void term_signals_install(int fd);
// Puts back the dispositions found at the first install.
void term_signals_restore();
// SIGTSTP, SIGTTIN and SIGTTOU ignored while a program runs: Ctrl+Z stops the program, and the
// shell follows once it has seen it stopped (an editor's stop of its whole group included).
// Nothing once they are ignored already (the programs of one choice, one after another), until
// term_signals_install or term_signals_restore.
void term_signals_ignore_stop();
// 1 while term_signals_ignore_stop holds, else 0.
int term_stops_ignored();
// 1 when the shell was started with SIGTSTP ignored (a kiosk script's trap "" TSTP): its
// starter would not stop with it, so the shell may not stop either.
int term_starter_ignores_stop();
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
