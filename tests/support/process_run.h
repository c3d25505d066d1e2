// Runs a program to its end with pipes for its output: for start-up paths that need no terminal.
#pragma once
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

// A fresh directory under /tmp, removed by remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& dir);
// Names in dir, sorted.
std::vector<std::string> list_dir(const std::string& dir);
void write_file(const std::string& path, const std::string& text);
// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
