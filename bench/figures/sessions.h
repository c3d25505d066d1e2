// Many copies of one program waiting at their menus at once, each on its own pseudo-terminal,
// and what each costs in proportional memory (PSS).
#pragma once
#include <vector>

#include "pty_run.h"

struct sessions_result {
  std::vector<long> pss_kib;  // one per copy that reached its wait for a key
  int started = 0;
};

// Starts count copies, waits until every one waits for a key (or limit_ms passes), reads each
// one's Pss from smaps_rollup, then types leave into each and reaps them all.
sessions_result sessions_pss(const pty_run_options& o, int count, const char* leave);
