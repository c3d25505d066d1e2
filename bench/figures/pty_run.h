// Runs one whole program in an 80x25 pseudo-terminal and times and counts what it does.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct pty_run_options {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH
  std::string cwd;
  std::vector<std::string> env;       // "NAME=value" set, "NAME" removed, in ours
  std::string typed;                  // waiting as input before the program starts
  std::vector<std::string> at_waits;  // the nth is typed when it waits for a key the nth time
  bool watch_waits = true;  // look for waits (every 0.1 ms through /proc); off: no probing
  bool keep_cr = false;     // the terminal passes CR on as typed (stty -icrnl) from the start
  bool sample_child_memory = false;  // read the program's VmHWM while a child of it runs
  int limit_ms = 3000;               // killed when still running after this long
  int rows = 25;                     // the terminal's size
  int cols = 80;
  // Also time the labels' return: after the first entry of at_waits is typed, until every label
  // has left the screen and then shows again.
  bool labels_again = false;
  // Once the menu first waits for a key, and before at_waits go on: held_count keys, one every
  // held_interval_ms, as a key held down repeats, taken from held in turn, round and round.
  std::vector<std::string> held;
  int held_count = 0;
  double held_interval_ms = 0;
  // When set: the output goes onto an emulated screen, and the menu is up once every label
  // shows there. Nothing probes the program before that; at_waits count waits from then on.
  std::vector<std::string> menu_labels;
};

struct pty_run_result {
  double exit_ms = 0;       // start to end of the process
  double waiting_ms = 0;    // start to the first wait for a key (0: it never waited)
  size_t bytes_before = 0;  // written before the first wait for a key (all of it if none)
  size_t bytes_total = 0;
  long peak_kib = 0;           // VmHWM while a child ran, when sampled
  long rss_kib = 0;            // VmRSS at that moment
  bool killed = false;         // ran past limit_ms
  int exit_code = -1;          // -1 when killed or ended by a signal
  bool syscall_seen = true;    // false: /proc gave no syscall state; waits were found by silence
  double menu_ms = 0;          // start to every label on screen (0: never)
  double first_key_ms = 0;     // start to the first entry of at_waits typed (0: none typed)
  long menu_peak_kib = 0;      // VmHWM at the first wait, read before anything is typed there
  double labels_again_at = 0;  // mono_ms() when every label showed again (0: never)
  size_t held_bytes = 0;       // written from the first held key until output settled after it
  double held_cpu_ms = 0;      // the program's CPU time over the same stretch
};

pty_run_result pty_run(const pty_run_options& o);
// Starts the program on a pseudo-terminal of its own as pty_run does, and returns its pid (-1 on
// failure) with the terminal's master side, for runs that keep many programs alive at once.
pid_t pty_start(const pty_run_options& o, int* master);
// Whether it sleeps waiting for a key now: 1 yes, 0 no, -1 /proc cannot tell.
int pty_key_wait(pid_t pid);
// A field of /proc/PID/status or smaps_rollup in KiB ("VmHWM:", "Pss:"), 0 when not there.
long proc_kib(pid_t pid, const char* file, const char* field);
// Milliseconds on the monotonic clock.
double mono_ms();
