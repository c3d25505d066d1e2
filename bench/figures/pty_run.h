// Runs one whole program in an 80x25 pseudo-terminal and times and counts what it does.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct pty_run_options {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH
  std::string cwd;
  std::vector<std::string> env;       // "NAME=value" added to ours
  std::string typed;                  // waiting as input before the program starts
  std::vector<std::string> at_waits;  // the nth is typed when it waits for a key the nth time
  bool watch_waits = true;  // look for waits (every 0.1 ms through /proc); off: no probing
  bool keep_cr = false;     // the terminal passes CR on as typed (stty -icrnl) from the start
  bool sample_child_memory = false;  // read the program's VmHWM while a child of it runs
  int limit_ms = 3000;               // killed when still running after this long
};

struct pty_run_result {
  double exit_ms = 0;       // start to end of the process
  double waiting_ms = 0;    // start to the first wait for a key (0: it never waited)
  size_t bytes_before = 0;  // written before the first wait for a key (all of it if none)
  size_t bytes_total = 0;
  long peak_kib = 0;         // VmHWM while a child ran, when sampled
  long rss_kib = 0;          // VmRSS at that moment
  bool killed = false;       // ran past limit_ms
  int exit_code = -1;        // -1 when killed or ended by a signal
  bool syscall_seen = true;  // false: /proc gave no syscall state; waits were found by silence
};

pty_run_result pty_run(const pty_run_options& o);
// Milliseconds on the monotonic clock.
double mono_ms();
