// Runs a program, or a piece of code in a child process, to its end with pipes for its output:
// for start-up paths that need no terminal and for the paths that end the process.
#pragma once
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

// A fresh directory under /tmp, removed by remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& dir);
// Names in dir, sorted.
std::vector<std::string> list_dir(const std::string& dir);
void write_file(const std::string& path, const std::string& text);
// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
