// Run and wait: starts a program with its arguments and waits for it to end.
#pragma once

#include "platform/program_lookup.h"

// The run status of a child ended by SIGINT or SIGQUIT (Ctrl-C, Ctrl-\).
constexpr int run_status_interrupted = 256;

// argv[0] is the program word; argv ends with nullptr. The program is found by lookup_program,
// with lookups (nullptr for none) as its memory. Returns the run status: -1 when nothing was
// started, else the exit code plus 256 x how the child ended (1: SIGINT or SIGQUIT), or 512 +
// the signal number for any other signal.
int run_and_wait(const char* program, char* const* argv, lookup_memory* lookups = nullptr);
