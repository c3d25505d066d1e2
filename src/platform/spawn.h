// Run and wait: starts a program with its arguments and waits for it to end.
#pragma once

#include "platform/program_lookup.h"

// The run status of a program that could not be started (not found, or no room to start it).
constexpr int run_not_started = -1;
// The run status of a child ended by SIGINT or SIGQUIT (Ctrl-C, Ctrl-\).
constexpr int run_status_interrupted = 256;
// A child ended by any other signal: this plus the signal's number.
constexpr int run_status_signal_base = 512;

// argv[0] is the program word; argv ends with nullptr. The program is found by lookup_program,
// with lookups (nullptr for none) as its memory. Returns the run status: run_not_started, else
// the exit code, run_status_interrupted (SIGINT or SIGQUIT), or run_status_signal_base plus the
// signal number for any other signal. When nothing was started and start_error is given, it
// receives why, as an errno value.
int run_and_wait(const char* program, char* const* argv, lookup_memory* lookups = nullptr,
                 int* start_error = nullptr);

// The runs of one choice, from before the first to after the last: what the wait needs is set
// once for all of them (the handlers of SIGINT, SIGQUIT and SIGCHLD, every signal blocked but
// while the wait takes it, ending signals deferred), and put back once at runs_end, which also
// gives the console its own handling of the stop signals back and acts on a terminating signal
// that came meanwhile. Between two runs nothing but the wait sees a signal: one that comes then
// is judged at the next run's start. Calls nest; run_and_wait makes its own when none is open.
void runs_begin();
void runs_end();

// A Ctrl-C or Ctrl-\ typed on the terminal reached the shell (SI_KERNEL): while a program runs
// it is the program's, but one typed between two programs, when none is alive, is the next
// one's: run_and_wait then starts nothing and returns run_status_interrupted. For the handlers:
// async-signal-safe.
void note_typed_interrupt();
// 1 once for an interrupt noted and not yet taken, else 0.
int take_typed_interrupt();
// Forgets a noted interrupt: one typed before a choice from the menu belongs to no run of it.
void forget_typed_interrupt();
