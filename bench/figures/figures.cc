// Whole-process figures: time to a usable menu, bytes per showing, peak memory and the cost of
// a hand-over, each beside what users would otherwise pick (dialog and whiptail, same 8 items).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "showing.h"

extern char** environ;

namespace {

constexpr int chain_length = 1000;
constexpr int chains = 5;  // interleaved with the baseline and the bare loop

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One program and how it is made to leave at once.
struct contender {
  std::string name;
  std::vector<std::string> argv;
  std::string typed;         // before it starts
  std::string when_waiting;  // once it first waits for a key
  std::string method;
};

struct tally {
  std::vector<double> exit_ms, waiting_ms, before, total;
  int killed = 0, wrong_exit = 0, runs = 0;
  bool syscall_seen = true;
};

tally measure(const contender& c, const std::string& dir, int runs, int want_exit,
              bool watch = true) {
  tally t;
  for (int i = 0; i < runs; ++i) {
    pty_run_options o;
    o.argv = c.argv;
    o.cwd = dir;
    o.env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "ESCDELAY=25"};
    o.typed = c.typed;
    if (!c.when_waiting.empty()) o.at_waits = {c.when_waiting};
    o.watch_waits = watch;
    pty_run_result r = pty_run(o);
    ++t.runs;
    t.syscall_seen = t.syscall_seen && r.syscall_seen;
    if (r.killed) {
      ++t.killed;
      continue;
    }
    if (r.exit_code != want_exit) ++t.wrong_exit;
    t.exit_ms.push_back(r.exit_ms);
    if (r.waiting_ms > 0) t.waiting_ms.push_back(r.waiting_ms);
    t.before.push_back(static_cast<double>(r.bytes_before));
    t.total.push_back(static_cast<double>(r.bytes_total));
  }
  return t;
}

std::string problems(const tally& t) {
  std::string s;
  if (t.killed) s += std::to_string(t.killed) + " of " + std::to_string(t.runs) + " killed";
  if (t.wrong_exit) s += (s.empty() ? "" : ", ") + std::to_string(t.wrong_exit) + " wrong exit";
  return s.empty() ? "none" : s;
}

int spawn_and_wait(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same two programs run by a bare loop: what a hand-over costs with no shell around it.
double bare_chain_ms(const std::string& tiny, const std::string& counter) {
  std::remove(counter.c_str());
  std::string word = "-e0/tmp/vurudoza-figures-exchange";
  double start = mono_ms();
  while (spawn_and_wait({tiny, counter, std::to_string(chain_length), "7", word}) == 7)
    spawn_and_wait({tiny, word});
  return mono_ms() - start;
}

void print_time_table(const std::vector<contender>& cs, const std::vector<tally>& ts) {
  double dialog = 0;
  for (size_t i = 0; i < cs.size(); ++i)
    if (cs[i].name == "dialog") dialog = median(ts[i].exit_ms);
  std::printf("\n## Time to a usable menu and out (median of %d runs)\n\n", ts[0].runs);
  std::printf(
      "| program | Escape given | start to exit | start to first wait for a key |"
      " exit time / dialog's | failed runs |\n|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < cs.size(); ++i) {
    const tally& t = ts[i];
    char wait[32] = "-";
    if (!t.waiting_ms.empty()) std::snprintf(wait, sizeof wait, "%.1f ms", median(t.waiting_ms));
    std::printf("| %s | %s | %.1f ms | %s | %.2f | %s |\n", cs[i].name.c_str(),
                cs[i].method.c_str(), median(t.exit_ms), wait,
                dialog > 0 ? median(t.exit_ms) / dialog : 0.0, problems(t).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::string dir = "/tmp/vzfiguresXXXXXX";
  if (!mkdtemp(dir.data())) return 1;
  std::string shell = argc > 2 ? argv[2] : VZ_BUILD_DIR "/vurudoza";  // another build to compare
  std::string tiny = VZ_BUILD_DIR "/test-programs/tiny_child";
  std::string menu = "SET COLOR FOREGRND 15\nSET COLOR BACKGRND 1\n";
  std::vector<std::string> items;
  for (int i = 1; i <= 8; ++i) {
    menu += std::to_string(100 + i) + " \"Program " + std::to_string(i) + "\" true\n";
    items.push_back(std::to_string(i));
    items.push_back("Program " + std::to_string(i));
  }
  std::ofstream(dir + "/vurudoza.asc") << menu;
  std::ofstream(dir + "/wait.asc") << "100 \"Wait\" \"sleep 1\"\n";
  std::string counter = dir + "/counter";
  std::ofstream(dir + "/chain.asc") << "5 \"Chain\" \"" << tiny << " " << counter << " "
                                    << chain_length << " 7\"\n7 \"Second\" \"" << tiny << "\"\n";

  std::vector<std::string> dialog = {"dialog", "--menu", "Velmora", "16", "40", "8"};
  std::vector<std::string> whiptail = {"whiptail", "--menu", "Velmora", "16", "40", "8"};
  dialog.insert(dialog.end(), items.begin(), items.end());
  whiptail.insert(whiptail.end(), items.begin(), items.end());
  // dialog empties the input queue as it starts and whiptail reads typed-ahead bytes into a
  // buffer it then does not look at, so neither can take an Escape typed ahead: each gets it
  // the moment it first waits for a key. whiptail waits about half a second after a lone
  // Escape for the rest of a sequence, however ESCDELAY is set; a second Escape ends that wait.
  std::vector<contender> cs = {
      {"vurudoza", {shell}, "\x1b", "", "typed ahead"},
      {"dialog", dialog, "", "\x1b", "at its first wait (ESCDELAY=25)"},
      {"whiptail", whiptail, "", "\x1b\x1b", "two, at its first wait"},
      {"whiptail", whiptail, "", "\x1b", "one, at its first wait"},
  };
  std::vector<tally> ts;
  // Our runs are not probed at all (nothing is typed at a wait); "first wait" comes from the
  // byte runs below.
  for (const contender& c : cs)
    ts.push_back(measure(c, dir, runs, c.name == "vurudoza" ? 0 : 255, c.name != "vurudoza"));
  print_time_table(cs, ts);

  // Bytes: until the menu waits for a key (the showing), then the Escape and the way out.
  std::vector<contender> bs = {
      {"vurudoza, key typed ahead (one flush)", {shell}, "\x1bOH", "\x1b", "Home typed ahead"},
      {"vurudoza, nothing typed (paced dissolve)", {shell}, "", "\x1b", ""},
      {"dialog", dialog, "", "\x1b", ""},
      {"whiptail", whiptail, "", "\x1b\x1b", ""},
  };
  showing_reference ref = showing_reference_for(dir + "/vurudoza.asc");
  std::printf("\n## Bytes written to the terminal (median of %d runs)\n\n", runs);
  std::printf(
      "| program | showing (start until it waits for a key) | leaving after Escape |"
      " showing / reference | start to first wait | failed runs |\n|---|---|---|---|---|---|\n");
  for (const contender& c : bs) {
    tally t = measure(c, dir, runs, c.name.rfind("vurudoza", 0) == 0 ? 0 : 255);
    double before = median(t.before), total = median(t.total);
    std::printf("| %s | %.0f | %.0f | %.2f | %.1f ms | %s |\n", c.name.c_str(), before,
                total - before, before / static_cast<double>(ref.minimal), median(t.waiting_ms),
                problems(t).c_str());
    if (!t.syscall_seen) std::printf("(waits found by 250 ms of silence: /proc gave no state)\n");
  }
  std::printf(
      "\nreference encoding of our showing: %zu bytes (%zu glyph bytes in %zu runs, plus one "
      "cursor position per run, one SGR per colour change, one SGR and one erase for the "
      "blank screen); our flush of it onto an unknown screen: %zu bytes\n",
      ref.minimal, ref.glyph_bytes, ref.runs, ref.full_repaint);

  // Memory while a child runs: Enter starts "sleep 1".
  pty_run_options m;
  m.argv = {shell, "wait.asc"};
  m.cwd = dir;
  m.env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  // Enter typed ahead would reach the shell as a line feed (the cooked terminal turns CR into
  // NL before the shell sets its modes), so each key goes in when the menu waits for it.
  m.at_waits = {"\r", "\x1b"};
  m.sample_child_memory = true;
  m.limit_ms = 5000;
  pty_run_result mr = pty_run(m);
  std::printf("\n## Memory\n\nVmHWM of the shell while a child runs: %ld KiB (VmRSS %ld KiB)%s\n",
              mr.peak_kib, mr.rss_kib, mr.killed ? " (run killed)" : "");

  // A whole-process hand-over: the shell in its terminal runs the chain, against a bare loop.
  std::vector<double> through, baseline, bare;
  for (int i = 0; i < chains; ++i) {
    std::remove(counter.c_str());
    pty_run_options h;
    h.argv = {shell, "chain.asc"};
    h.cwd = dir;
    h.env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
    h.typed = "\r\x1b";
    h.keep_cr = true;
    h.watch_waits = false;
    h.limit_ms = 60000;
    pty_run_result hr = pty_run(h);
    std::ifstream runs_file(counter);
    long chain_runs = 0;
    runs_file >> chain_runs;
    if (!hr.killed && hr.exit_code == 0 && chain_runs == chain_length + 1)
      through.push_back(hr.exit_ms);
    h.typed = "\x1b";
    hr = pty_run(h);
    if (!hr.killed) baseline.push_back(hr.exit_ms);
    bare.push_back(bare_chain_ms(tiny, counter));
  }
  double per_shell = (median(through) - median(baseline)) / chain_length;
  double per_bare = median(bare) / chain_length;
  std::printf("\n## Hand-over, whole process (median of %d chains of %d; %zu ran in full)\n\n",
              chains, chain_length, through.size());
  std::printf(
      "through the shell in a terminal: %.3f ms per hand-over; bare posix_spawn + "
      "waitpid loop: %.3f ms; ratio %.3f\n",
      per_shell, per_bare, per_bare > 0 ? per_shell / per_bare : 0.0);

  std::string rm = "rm -rf " + dir;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
