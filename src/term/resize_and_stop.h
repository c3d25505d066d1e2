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
// SIGTSTP back to its default, so a child stopped with Ctrl+Z stops the whole foreground group.
void term_signals_default_stop();
// Each returns 1 once per recorded signal (and clears it), else 0.
int term_take_resize();
int term_take_stop();
int term_take_continue();
// 1 when any of them is recorded and not yet taken, else 0; clears nothing.
int term_events_pending();
// Adds the signals these handlers record to set.
void term_signals_add(sigset_t* set);
// Stops the process as the default SIGTSTP would; returns once it has been continued.
void term_stop_self();
