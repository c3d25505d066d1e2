// An in-memory stand-in for the DOS services: files held as strings, a fixed clock, version,
// current directory and environment. Tests fill `test_dos` and call test_dos_start().
#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/dos.h"

struct test_dos_state {
  std::map<std::string, std::string> files;   // path -> contents
  std::set<std::string> directories;          // paths that name a directory
  std::set<std::string> private_directories;  // of those, the ones only the user may enter
  std::set<std::string> shared_paths;  // paths another account could change: not the user's own
  std::map<std::string, std::string> env;
  std::string cwd = "/";
  int major_version = 7;
  dos_time now;
  int unique_counter = 0;
  int fail_create = 0;      // nonzero: every create fails with this negated code
  int fail_open = 0;        // nonzero: every open of a file fails with this negated code
  int allocations = 0;      // blocks allocated so far
  int fail_allocation = 0;  // nonzero: the allocation of this number (1: the first) fails
  // path -> offset: reads of that file stop there, and a read from there on fails with EIO
  std::map<std::string, size_t> read_error_at;
};

extern test_dos_state test_dos;

// Installs the in-memory services with a clean state.
void test_dos_start();
// Puts the POSIX services back.
void test_dos_stop();
