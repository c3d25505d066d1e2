/*
 * Writes terminfo source to entries.src in the target directory and has tic compile it into that
 * directory.
 */
#include "made_entry.h"

#include <sys/stat.h>

#include "process_run.h"

bool compile_entries(const std::string& dir, const std::string& source) {
  mkdir(dir.c_str(), 0700);
  std::string file = dir + "/entries.src";
  write_file(file, source);
  process_result r = run_process({"/usr/bin/tic", "-x", "-o", dir, file}, dir);
  return r.status == 0;
}
