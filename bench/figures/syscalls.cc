// The counts come from strace's log of the one process: one line per call, so the difference of
// two runs that differ only in the programs run is what those programs cost the caller.
#include "syscalls.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "pty_run.h"

namespace {

// The counts of one traced run. ok starts as just "a call was read"; the callers then narrow it by
// how the run itself went.
struct call_log {
  bool ok = false;
  long total = 0;
  std::map<std::string, long> by_name;
};

// Takes the name before the first parenthesis as the call. The log is deleted once read, since the
// next run uses the same path and must not find old counts; a log that cannot be opened leaves ok
// false.
call_log read_log(const std::string& path) {
  call_log l;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Signals delivered and the exit are strace's notes, not calls.
    if (line.empty() || line.compare(0, 3, "---") == 0 || line.compare(0, 3, "+++") == 0) continue;
    size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0) continue;
    ++l.total;
    ++l.by_name[line.substr(0, paren)];
    l.ok = true;
  }
  std::remove(path.c_str());
  return l;
}

bool have_strace() {
  return std::system("strace -V >/dev/null 2>&1") == 0;
}

// Start-up and exit calls occur in both runs and cancel out. With totals of 9000 and 996 over 2001
// programs, per_program is 4.0. A failed run on either side leaves counted false.
syscall_tally difference(const call_log& more, const call_log& fewer, long programs) {
  syscall_tally t;
  if (!more.ok || !fewer.ok || programs <= 0) return t;
  t.counted = true;
  t.per_program = static_cast<double>(more.total - fewer.total) / static_cast<double>(programs);
  for (const auto& [name, n] : more.by_name) {
    auto it = fewer.by_name.find(name);
    long less = it == fewer.by_name.end() ? 0 : it->second;
    if (n != less) t.by_name[name] = static_cast<double>(n - less) / static_cast<double>(programs);
  }
  return t;
}

}  // namespace

syscall_tally shell_calls_per_program(const std::string& shell, const figures_setup& f) {
  if (!have_strace()) return {};
  std::string log = f.dir + "/calls";
  auto run = [&](const char* typed, long want_runs) {
    // Without the old file, a run that starts no program leaves runs at 0, which is what the
    // Escape-only run expects.
    std::remove(f.counter.c_str());
    pty_run_options h;
    h.argv = {"strace", "-qq", "-o", log, shell, "chain.asc"};
    h.cwd = f.dir;
    h.env = base_env();
    h.env.push_back("PATH=" + f.short_path);
    h.typed = typed;
    h.keep_cr = true;
    // The pid here is strace's, so its waits would say nothing about the shell's; all keys are
    // typed ahead instead.
    h.watch_waits = false;
    h.limit_ms = 120000;
    pty_run_result r = pty_run(h);
    long runs = 0;
    std::ifstream(f.counter) >> runs;
    call_log l = read_log(log);
    // strace exits with the status of the program it traced, so exit_code is the shell's own.
    l.ok = l.ok && !r.killed && r.exit_code == 0 && runs == want_runs;
    return l;
  };
  call_log chain = run("\r\x1b", chain_length + 1);
  call_log alone = run("\x1b", 0);
  // Each step runs both items; the last run of the first ends the chain.
  return difference(chain, alone, 2L * chain_length + 1);
}

syscall_tally bare_calls_per_program(const std::string& figures, const figures_setup& f) {
  if (!have_strace()) return {};
  std::string log = f.dir + "/calls";
  auto run = [&](int length) {
    // The command line is split by sh, so the paths must hold no spaces or special characters.
    std::string cmd = "strace -qq -o " + log + " " + figures + " --bare-loop " + f.tiny + " " +
                      f.counter + " " + std::to_string(length);
    bool ran = std::system(cmd.c_str()) == 0;
    call_log l = read_log(log);
    l.ok = l.ok && ran;
    return l;
  };
  call_log chain = run(chain_length);
  call_log none = run(0);
  return difference(chain, none, 2L * chain_length);
}

std::string describe_calls(const syscall_tally& t) {
  if (!t.counted) return "not counted (no strace, or it may not trace here)";
  std::vector<std::pair<double, std::string>> named;
  // Anything smaller would print as 0.0; calls that became fewer drop out here too.
  for (const auto& [name, n] : t.by_name)
    if (n >= 0.05) named.emplace_back(n, name);
  // Largest first, equal figures by name, so the order is fixed.
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", t.per_program);
  std::string out = b;
  out += " (";
  for (size_t i = 0; i < named.size(); ++i) {
    std::snprintf(b, sizeof b, "%s%s %.1f", i ? ", " : "", named[i].second.c_str(), named[i].first);
    out += b;
  }
  return out + ")";
}
