// System calls per program of a chain, counted by strace on the one process (its children not
// followed), for the shell in its terminal and for the bare spawn loop.
#pragma once
#include <map>
#include <string>

#include "figures_common.h"

struct syscall_tally {
  bool counted = false;  // strace was there and both runs of the difference went through
  double per_program = 0;
  std::map<std::string, double> by_name;  // per program, each system call's name
};

// The shell running the chain menu (Enter, Escape typed ahead), less the same with Escape alone,
// over the programs the chain ran.
syscall_tally shell_calls_per_program(const std::string& shell, const figures_setup& f);
// The figures' own bare loop (vurudoza_figures --bare-loop), the chain's length less none.
syscall_tally bare_calls_per_program(const std::string& figures, const figures_setup& f);
// "12.0 (ioctl 4.0, rt_sigaction 3.0, ...)": the total and the largest few.
std::string describe_calls(const syscall_tally& t);
