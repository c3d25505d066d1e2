// Runs a program, or a piece of code in a child process, to its end with pipes for its output:
// for start-up paths that need no terminal and for the paths that end the process.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct process_result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs argv[0] (a path) in cwd with stdin from /dev/null; extra_env entries are NAME=value.
process_result run_process(const std::vector<std::string>& argv, const std::string& cwd,
                           const std::vector<std::string>& extra_env = {});

// Runs fn in a forked child with stdin from /dev/null and stdout and stderr collected; the
// child ends with status 0 when fn returns. A fatal exit inside fn ends only the child, so the
// test sees its exact status and bytes. Whatever fn wants checked it prints on stdout: checks
// made in the child are not seen by the test.
process_result run_in_child(const std::function<void()>& fn);

// Starts fn in a forked child, which then exits with fn's result: for code that may block or
// end the process by a signal. Returns the pid, or -1 when fork failed.
pid_t fork_call(const std::function<int()>& fn);
// The child's wait status once it has ended, or -1 when it had not ended within timeout_ms (it
// is then killed and reaped, so a hang fails the test and not the suite).
int wait_ended(pid_t pid, int timeout_ms);
// Until the process sleeps in a blocking call (its /proc state is S); false after timeout_ms.
bool wait_sleeping(pid_t pid, int timeout_ms);
// The state letter of /proc/PID/stat (R, S, T, Z...), or '?' when there is no such process.
char process_state(pid_t pid);
// The children of pid, zombies included, from /proc.
std::vector<pid_t> process_children(pid_t pid);
// Whether sig is pending for the process (its SigPnd or ShdPnd in /proc/PID/status).
bool signal_pending(pid_t pid, int sig);

// A fresh directory under /tmp, removed by remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& dir);
// Names in dir, sorted.
std::vector<std::string> list_dir(const std::string& dir);
void write_file(const std::string& path, const std::string& text);
// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
