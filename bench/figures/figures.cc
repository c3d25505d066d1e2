// Whole-process figures: time to the menu, Escape to exit, the hand-over, peak memory and the
// cost of one more session, each beside what users would otherwise pick (dialog and whiptail,
// same 8 items), a bare spawn loop and a minimal program; then the bytes of a showing.
//
// vurudoza_figures [runs] [label=shell ...]: the extra shells (another build, an older commit)
// are measured in the same run, interleaved with everything else.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "figures_common.h"
#include "pty_run.h"
#include "sessions.h"
#include "showing.h"
#include "syscalls.h"

extern char** environ;

namespace {

constexpr int missing_dirs = 100;  // ahead of the programs' directory in the long PATH
constexpr int session_count = 100;
constexpr int session_rounds = 3;

struct menu_tally {
  std::vector<double> menu_ms, escape_ms, peak_kib;
  int failed = 0, runs = 0;
};

void measure_menu(const contender& c, const std::string& dir,
                  const std::vector<std::string>& labels, menu_tally* t) {
  pty_run_options o;
  o.argv = c.argv;
  o.cwd = dir;
  o.env = base_env();
  o.typed = c.typed;
  o.at_waits = {c.leave};
  o.menu_labels = labels;
  pty_run_result r = pty_run(o);
  ++t->runs;
  if (r.killed || r.exit_code != c.want_exit || r.menu_ms == 0 || r.first_key_ms == 0) {
    ++t->failed;
    return;
  }
  t->menu_ms.push_back(r.menu_ms);
  t->escape_ms.push_back(r.exit_ms - r.first_key_ms);
  t->peak_kib.push_back(static_cast<double>(r.menu_peak_kib));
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
double bare_chain_ms(const std::string& tiny, const std::string& counter,
                     int length = chain_length) {
  std::remove(counter.c_str());
  std::string word = "-e0/tmp/vurudoza-figures-exchange";
  double start = mono_ms();
  while (spawn_and_wait({tiny, counter, std::to_string(length), "7", word}) == 7)
    spawn_and_wait({tiny, word});
  return mono_ms() - start;
}

struct chain_tally {
  std::vector<double> chain_ms, alone_ms;
  int failed = 0;
  double per_handover() const { return (median(chain_ms) - median(alone_ms)) / chain_length; }
};

// The shell in its terminal runs the chain (Enter, then Escape at the menu, both typed ahead);
// the same with only the Escape gives the start-up and exit to take away.
void measure_chain(const std::string& shell, const std::string& dir, const std::string& path,
                   const std::string& counter, chain_tally* t) {
  std::remove(counter.c_str());
  pty_run_options h;
  h.argv = {shell, "chain.asc"};
  h.cwd = dir;
  h.env = base_env();
  h.env.push_back("PATH=" + path);
  h.typed = "\r\x1b";
  h.keep_cr = true;
  h.watch_waits = false;
  h.limit_ms = 60000;
  pty_run_result hr = pty_run(h);
  std::ifstream runs_file(counter);
  long chain_runs = 0;
  runs_file >> chain_runs;
  if (!hr.killed && hr.exit_code == 0 && chain_runs == chain_length + 1)
    t->chain_ms.push_back(hr.exit_ms);
  else
    ++t->failed;
  h.typed = "\x1b";
  hr = pty_run(h);
  if (!hr.killed && hr.exit_code == 0)
    t->alone_ms.push_back(hr.exit_ms);
  else
    ++t->failed;
}

// Enter on the stamping program, then the time from its stamp to every label shown again.
double return_ms(const std::string& shell, const figures_setup& f) {
  std::string stamp = f.dir + "/stamp";
  std::remove(stamp.c_str());
  pty_run_options o;
  o.argv = {shell, "return.asc"};
  o.cwd = f.dir;
  o.env = base_env();
  o.typed = "\x1bOH";  // the first showing at once, as in the time to the menu
  o.at_waits = {"\r", "\x1b"};
  o.menu_labels = f.labels;
  o.labels_again = true;
  pty_run_result r = pty_run(o);
  double ended = 0;
  std::ifstream(stamp) >> ended;
  if (r.killed || r.exit_code != 0 || ended == 0 || r.labels_again_at == 0) return 0;
  return r.labels_again_at - ended;
}

double child_peak_kib(const std::string& shell, const std::string& dir) {
  pty_run_options m;
  m.argv = {shell, "wait.asc"};
  m.cwd = dir;
  m.env = base_env();
  // Enter typed ahead would reach the shell as a line feed (the cooked terminal turns CR into
  // NL before the shell sets its modes), so each key goes in when the menu waits for it.
  m.at_waits = {"\r", "\x1b"};
  m.sample_child_memory = true;
  m.limit_ms = 5000;
  pty_run_result r = pty_run(m);
  return r.killed ? 0 : static_cast<double>(r.peak_kib);
}

double session_pss(const contender& c, const std::string& dir, std::vector<double>* all) {
  pty_run_options o;
  o.argv = c.argv;
  o.cwd = dir;
  o.env = base_env();
  o.typed = c.typed;
  o.limit_ms = 20000;
  sessions_result r = sessions_pss(o, session_count, c.leave.c_str());
  for (long k : r.pss_kib) all->push_back(static_cast<double>(k));
  return static_cast<double>(r.pss_kib.size());
}

// Everything taken, in the order the table shows it.
struct figures_taken {
  std::vector<menu_tally> menu;  // one per contender
  std::vector<std::vector<double>> child_peak;
  std::vector<chain_tally> short_chain, long_chain;
  double bare_ms = 0;                // one step of the bare loop
  std::vector<syscall_tally> calls;  // per program of the chain, one per shell
  syscall_tally bare_calls;
  std::vector<std::vector<double>> return_ms;  // a program's end to every label shown again
  int return_failed = 0;
  std::vector<std::vector<double>> pss;          // one per contender
  size_t dialog = 0, whiptail = 0, minimal = 0;  // their places among the contenders
};

// The command line: how many runs, and the other builds to measure beside this one.
// A build is named by any path, relative ones included: the programs run from a scratch directory.
bool read_command_line(int argc, char** argv, figures_setup* f) {
  f->runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  f->self = len > 0 ? std::string(self, static_cast<size_t>(len)) : argv[0];
  f->shells = {{"vurudoza", VZ_BUILD_DIR "/vurudoza"}};
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    std::string label = eq == std::string::npos ? a : a.substr(0, eq);
    std::string path = eq == std::string::npos ? a : a.substr(eq + 1);
    char* full = realpath(path.c_str(), nullptr);
    if (!full || access(full, X_OK) != 0) {
      std::fprintf(stderr, "vurudoza_figures: %s: no program to run at %s\n", label.c_str(),
                   path.c_str());
      std::free(full);
      return false;
    }
    f->shells.push_back({label, full});
    std::free(full);
  }
  return true;
}

// The menus and PATHs every program is measured on, and the contenders' command lines.
bool write_fixtures(figures_setup* f) {
  f->dir = "/tmp/vzfiguresXXXXXX";
  if (!mkdtemp(f->dir.data())) return false;
  f->tiny = VZ_TINY_CHILD;
  std::string tiny_dir = f->tiny.substr(0, f->tiny.rfind('/'));
  std::string menu = "SET COLOR FOREGRND 15\nSET COLOR BACKGRND 1\n";
  std::vector<std::string> items, lines;
  for (int i = 1; i <= 8; ++i) {
    std::string label = item_label(i);
    menu += std::to_string(100 + i) + " \"" + label + "\" true\n";
    items.push_back(std::to_string(i));
    items.push_back(label);
    // A build that cannot show the Chinese still shows the numbers between: the menu is up
    // when each has come, in every program alike.
    f->labels.push_back(cjk_menu() ? " " + std::to_string(i) + " " : label);
    lines.push_back(std::to_string(i) + "  " + label);
  }
  std::ofstream(f->dir + "/vurudoza.asc") << menu;
  std::ofstream(f->dir + "/wait.asc") << "100 \"Wait\" \"sleep 0.2\"\n";
  // The same menu, its first item a program that stamps the time it ends.
  std::string back = menu;
  std::string first = "\" true\n";
  back.replace(back.find(first), first.size(),
               "\" \"" + std::string(VZ_STAMP_CHILD) + " " + f->dir + "/stamp\"\n");
  std::ofstream(f->dir + "/return.asc") << back;
  f->counter = f->dir + "/counter";
  std::ofstream(f->dir + "/chain.asc") << "5 \"Chain\" \"tiny_child " << f->counter << " "
                                       << chain_length << " 7\"\n7 \"Second\" \"tiny_child\"\n";
  f->short_path = tiny_dir + ":/usr/bin:/bin";
  for (int i = 0; i < missing_dirs; ++i)
    f->long_path += f->dir + "/missing" + std::to_string(i) + ":";
  f->long_path += f->short_path;

  f->dialog = {"dialog", "--menu", "Velmora", "16", "40", "8"};
  f->whiptail = {"whiptail", "--menu", "Velmora", "16", "40", "8"};
  f->dialog.insert(f->dialog.end(), items.begin(), items.end());
  f->whiptail.insert(f->whiptail.end(), items.begin(), items.end());
  std::vector<std::string> minimal = {VZ_MINIMAL_MENU};
  minimal.insert(minimal.end(), lines.begin(), lines.end());
  // whiptail waits about half a second after a lone Escape for the rest of a sequence, however
  // ESCDELAY is set; a second Escape ends that wait.
  for (const shell_build& s : f->shells)
    f->contenders.push_back({s.label, {s.path}, "\x1bOH", "\x1b", 0, true});
  f->contenders.push_back({"dialog", f->dialog, "", "\x1b", 255, false});
  f->contenders.push_back({"whiptail", f->whiptail, "", "\x1b\x1b", 255, false});
  f->contenders.push_back({"minimal program", minimal, "", "\x1b", 0, false});
  return true;
}

// The k-th program of round i, of count: each round starts one further on, so that every
// program follows every other as often. A program is quicker right after one that left the
// machine quiet than after one whose exit still has the file system and the terminal's work
// queue busy (the first of a fixed order was 0.1-0.3 ms quicker to its menu than the same build
// in second place).
size_t in_turn(int round, size_t k, size_t count) {
  return (k + static_cast<size_t>(round)) % count;
}

// Every figure the sections ask for, each program in turn within a round.
void take_figures(const figures_setup& f, figures_taken* t) {
  const std::vector<contender>& cs = f.contenders;
  const size_t n = f.shells.size();
  // Time to the menu, Escape to exit and the peak at the menu: every program once per round.
  t->menu.resize(cs.size());
  for (int i = 0; i < f.runs && section("menu"); ++i)
    for (size_t j = 0; j < cs.size(); ++j) {
      size_t k = in_turn(i, j, cs.size());
      measure_menu(cs[k], f.dir, f.labels, &t->menu[k]);
    }

  // Peak memory while a child runs, then the chains, each shell and the bare loop in turn.
  t->child_peak.resize(n);
  for (int i = 0; i < f.runs && section("child"); ++i)
    for (size_t j = 0; j < n; ++j) {
      size_t k = in_turn(i, j, n);
      t->child_peak[k].push_back(child_peak_kib(f.shells[k].path, f.dir));
    }
  t->short_chain.resize(n);
  t->long_chain.resize(n);
  std::vector<double> bare;
  for (int i = 0; i < f.runs && section("chain"); ++i) {
    for (size_t j = 0; j <= n; ++j) {
      size_t k = in_turn(i, j, n + 1);
      if (k == n) {
        bare.push_back(bare_chain_ms(f.tiny, f.counter));
        continue;
      }
      measure_chain(f.shells[k].path, f.dir, f.short_path, f.counter, &t->short_chain[k]);
      measure_chain(f.shells[k].path, f.dir, f.long_path, f.counter, &t->long_chain[k]);
    }
  }
  t->bare_ms = median(bare) / chain_length;
  // Counted once: the same calls every run, and strace slows what it traces.
  if (section("chain")) {
    for (size_t k = 0; k < n; ++k) t->calls.push_back(shell_calls_per_program(f.shells[k].path, f));
    t->bare_calls = bare_calls_per_program(f.self, f);
  }

  // A program's end to the labels shown again, each shell in turn.
  t->return_ms.resize(n);
  for (int i = 0; i < f.runs && section("return"); ++i)
    for (size_t j = 0; j < n; ++j) {
      size_t k = in_turn(i, j, n);
      double took = return_ms(f.shells[k].path, f);
      if (took > 0)
        t->return_ms[k].push_back(took);
      else
        ++t->return_failed;
    }

  // One more session: many at once of each, a few rounds in turn.
  t->pss.resize(cs.size());
  for (int round = 0; round < session_rounds && section("sessions"); ++round)
    for (size_t j = 0; j < cs.size(); ++j) {
      size_t k = in_turn(round, j, cs.size());
      if (cs[k].name != "whiptail") session_pss(cs[k], f.dir, &t->pss[k]);
    }
  auto index_of = [&](const std::string& name) {
    for (size_t k = 0; k < cs.size(); ++k)
      if (cs[k].name == name) return k;
    return cs.size();
  };
  t->dialog = index_of("dialog");
  t->whiptail = index_of("whiptail");
  t->minimal = index_of("minimal program");
}

// The table: one row per figure taken, the shells' cells, then the peers, the goal and
// whether the first shell meets it.
void print_table(const figures_setup& f, const figures_taken& t) {
  const std::vector<shell_build>& shells = f.shells;
  std::printf("\n## Figures (medians of %d runs, interleaved; goals are for the first column)\n\n",
              f.runs);
  std::printf("| figure |");
  for (const shell_build& s : shells) std::printf(" %s |", s.label.c_str());
  std::printf(" peers | goal | met |\n|---|");
  for (size_t k = 0; k < shells.size(); ++k) std::printf("---|");
  std::printf("---|---|---|\n");

  auto row_of = [&](const char* figure, auto cell, const std::string& peers, const char* goal,
                    const char* verdict) {
    std::printf("| %s |", figure);
    for (size_t k = 0; k < shells.size(); ++k) std::printf(" %s |", cell(k).c_str());
    std::printf(" %s | %s | %s |\n", peers.c_str(), goal, verdict);
  };
  auto row = [&](const char* figure, auto cell, const std::string& peers, const char* goal,
                 bool yes) { row_of(figure, cell, peers, goal, met(yes)); };
  const auto& mt = t.menu;
  size_t di = t.dialog, wi = t.whiptail, mi = t.minimal;
  if (section("menu")) {
    double dialog = median(mt[di].menu_ms);
    row(
        "time to the menu",
        [&](size_t k) {
          return ms(median(mt[k].menu_ms)) + " (" + ratio(median(mt[k].menu_ms), dialog) +
                 " of dialog's)";
        },
        "dialog " + ms(dialog) + ", whiptail " + ms(median(mt[wi].menu_ms)) + ", minimal program " +
            ms(median(mt[mi].menu_ms)),
        "at most 0.5x dialog's", !mt[0].menu_ms.empty() && median(mt[0].menu_ms) <= 0.5 * dialog);
    row(
        "Escape to exit", [&](size_t k) { return ms(median(mt[k].escape_ms)); },
        "dialog " + ms(median(mt[di].escape_ms)) + ", whiptail " + ms(median(mt[wi].escape_ms)) +
            " (two Escapes), minimal program " + ms(median(mt[mi].escape_ms)),
        "at most 30 ms", !mt[0].escape_ms.empty() && median(mt[0].escape_ms) <= 30);
  }
  if (section("chain")) {
    row(
        "hand-over",
        [&](size_t k) {
          double v = t.short_chain[k].per_handover();
          return ms3(v) + " (" + ratio(v, t.bare_ms) + ")";
        },
        "bare posix_spawn + waitpid loop " + ms3(t.bare_ms), "at most 1.05x the bare loop",
        t.short_chain[0].per_handover() <= 1.05 * t.bare_ms);
    row(
        "hand-over, long PATH",
        [&](size_t k) {
          double v = t.long_chain[k].per_handover();
          return ms3(v) + " (" + ratio(v, t.short_chain[k].per_handover()) + " of short PATH)";
        },
        "-", "at most 1.1x the short-PATH figure",
        t.long_chain[0].per_handover() <= 1.1 * t.short_chain[0].per_handover());
    row_of(
        "system calls per program of the chain",
        [&](size_t k) { return describe_calls(t.calls[k]); },
        "bare loop " + describe_calls(t.bare_calls), "only what the work needs", "-");
  }
  if (section("return")) {
    double dialog = median(mt[di].menu_ms);
    row(
        "program ends → labels shown", [&](size_t k) { return ms(median(t.return_ms[k])); },
        "dialog's time to its menu " + ms(dialog), "at most dialog's time to its menu",
        !t.return_ms[0].empty() && median(t.return_ms[0]) <= dialog);
  }
  if (section("menu"))
    row(
        "peak memory (VmHWM) at the menu", [&](size_t k) { return kib(median(mt[k].peak_kib)); },
        "dialog " + kib(median(mt[di].peak_kib)) + ", whiptail " + kib(median(mt[wi].peak_kib)) +
            ", minimal program " + kib(median(mt[mi].peak_kib)),
        "at most 2048 KiB", !mt[0].peak_kib.empty() && median(mt[0].peak_kib) <= 2048);
  if (section("child"))
    row(
        "peak memory (VmHWM) while a child runs",
        [&](size_t k) { return kib(median(t.child_peak[k])); }, "-", "at most 2048 KiB",
        median(t.child_peak[0]) > 0 && median(t.child_peak[0]) <= 2048);
  if (section("sessions")) {
    double minimal_pss = median(t.pss[mi]);
    std::string figure = "one more session (PSS, " + std::to_string(session_count) + " at once)";
    row(
        figure.c_str(),
        [&](size_t k) {
          return kib(median(t.pss[k])) + " (" + ratio(median(t.pss[k]), minimal_pss) + ")";
        },
        "minimal program " + kib(minimal_pss) + ", dialog " + kib(median(t.pss[di])),
        "at most 1.5x the minimal program's",
        !t.pss[0].empty() && median(t.pss[0]) <= 1.5 * minimal_pss);
  }
}

void print_conditions() {
  std::printf(
      "\nEvery program runs in its own 80x25 pseudo-terminal with TERM=xterm, LANG=C.UTF-8 (no "
      "LC_ALL, LC_CTYPE or LC_MESSAGES) and ESCDELAY=25, on the same 8 items; the programs take "
      "turns run by run, each round starting one program further on. Time to the menu: from the "
      "fork until every label shows on an emulated "
      "screen fed with the output as it comes (nothing probes the program before that); the "
      "shell has Home typed ahead, the others nothing. Escape to exit: typed when the program, "
      "menu up, first blocks waiting for a key, until it has ended. Hand-over: (a chain of %d "
      "hand-overs between two statically linked tiny programs, with Enter and Escape typed "
      "ahead, minus the Escape alone) / %d, against a bare posix_spawn + waitpid loop of the "
      "same programs by absolute path; the shell finds them along PATH (their directory first, "
      "or after %d missing ones). Peak memory: VmHWM at that first wait, and while `sleep 0.2` "
      "runs as a child. One more session: PSS from smaps_rollup of each of %d copies waiting at "
      "their menus at once, each on its own terminal (%d rounds). Program ends -> labels shown: "
      "Enter on an item whose program stamps the monotonic clock as its last act, until every "
      "label shows again on the emulated screen. System calls per program of the chain: strace's "
      "log of the shell alone (its children not followed), the chain run less the Escape alone, "
      "over the %d programs the chain ran; the bare loop likewise, run as a process of its own (a "
      "chain of %d less one of none); counted once, not timed.\n",
      chain_length, chain_length, missing_dirs, session_count, session_rounds, 2 * chain_length + 1,
      chain_length);
}

// The runs that failed, so that a figure over fewer runs is not taken for a whole one.
void print_failures(const figures_setup& f, const figures_taken& t) {
  const std::vector<contender>& cs = f.contenders;
  int failed = 0;
  for (size_t k = 0; k < cs.size(); ++k) {
    failed += t.menu[k].failed;
    if (t.menu[k].failed)
      std::printf("\n%s: %d of %d menu runs failed (killed, wrong exit or no menu)\n",
                  cs[k].name.c_str(), t.menu[k].failed, t.menu[k].runs);
  }
  for (size_t k = 0; k < f.shells.size(); ++k) {
    int chains = t.short_chain[k].failed + t.long_chain[k].failed;
    failed += chains;
    if (chains) std::printf("\n%s: %d chain runs failed\n", f.shells[k].label.c_str(), chains);
  }
  for (size_t k = 0; k < cs.size() && section("sessions"); ++k)
    if (cs[k].name != "whiptail" &&
        t.pss[k].size() != static_cast<size_t>(session_count * session_rounds))
      std::printf("\n%s: %zu of %d sessions reached their menu\n", cs[k].name.c_str(),
                  t.pss[k].size(), session_count * session_rounds);
  failed += t.return_failed;
  if (t.return_failed) std::printf("\n%d return runs failed\n", t.return_failed);
  if (!failed) std::printf("\nNo run failed.\n");
}

// Bytes: until the menu waits for a key (the showing), then the Escape and the way out.
void take_and_print_bytes(const figures_setup& f) {
  std::vector<contender> bs = {
      {"vurudoza, key typed ahead (one flush)", {f.shells[0].path}, "\x1bOH", "\x1b", 0, true},
      {"vurudoza, nothing typed (paced dissolve)", {f.shells[0].path}, "", "\x1b", 0, true},
      {"dialog", f.dialog, "", "\x1b", 255, false},
      {"whiptail", f.whiptail, "", "\x1b\x1b", 255, false},
  };
  showing_reference ref = showing_reference_for(f.dir + "/vurudoza.asc");
  std::printf("\n## Bytes written to the terminal (median of %d runs)\n\n", f.runs);
  std::printf(
      "| program | showing (start until it waits for a key) | leaving after Escape |"
      " showing / reference | start to first wait | failed runs |\n|---|---|---|---|---|---|\n");
  for (const contender& c : bs) {
    std::vector<double> before, total, waiting;
    int bad = 0;
    bool syscall_seen = true;
    for (int i = 0; i < f.runs; ++i) {
      pty_run_options o;
      o.argv = c.argv;
      o.cwd = f.dir;
      o.env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "ESCDELAY=25"};
      o.typed = c.typed;
      o.at_waits = {c.leave};
      pty_run_result r = pty_run(o);
      syscall_seen = syscall_seen && r.syscall_seen;
      if (r.killed || r.exit_code != c.want_exit) {
        ++bad;
        continue;
      }
      before.push_back(static_cast<double>(r.bytes_before));
      total.push_back(static_cast<double>(r.bytes_total));
      if (r.waiting_ms > 0) waiting.push_back(r.waiting_ms);
    }
    double b = median(before), tot = median(total);
    std::printf("| %s | %.0f | %.0f | %.2f | %s | %s |\n", c.name.c_str(), b, tot - b,
                b / static_cast<double>(ref.minimal), ms(median(waiting)).c_str(),
                bad ? (std::to_string(bad) + " of " + std::to_string(f.runs)).c_str() : "none");
    if (!syscall_seen) std::printf("(waits found by 250 ms of silence: /proc gave no state)\n");
  }
  std::printf(
      "\nreference encoding of our showing: %zu bytes (%zu glyph bytes in %zu runs, plus one "
      "cursor position per run, one SGR per colour change, one SGR and one erase for the "
      "blank screen); our flush of it onto an unknown screen: %zu bytes\n",
      ref.minimal, ref.glyph_bytes, ref.runs, ref.full_repaint);
}

}  // namespace

int main(int argc, char** argv) {
  // The bare loop alone, for strace to count its calls: --bare-loop TINY COUNTER LENGTH.
  if (argc == 5 && std::string(argv[1]) == "--bare-loop") {
    bare_chain_ms(argv[2], argv[3], std::atoi(argv[4]));
    return 0;
  }
  figures_setup f;
  if (!read_command_line(argc, argv, &f)) return 2;
  if (!write_fixtures(&f)) return 1;
  figures_taken t;
  take_figures(f, &t);
  print_table(f, t);
  print_conditions();
  print_failures(f, t);
  if (section("bytes")) take_and_print_bytes(f);
  take_and_print_growth(f);
  std::string rm = "rm -rf " + f.dir;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
