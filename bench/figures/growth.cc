// How cost grows: the PSS of a session as more wait at once, a menu of 1 item against one of
// 15, a 1 MB menu file, a 300x100 window, and a key held down; each beside the peers where they
// apply, in the same run.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "figures_common.h"
#include "pty_run.h"
#include "sessions.h"
#include "term/caps.h"
#include "term/caps_output.h"

namespace {

constexpr int held_keys = 1000;
constexpr double held_interval_ms = 1000.0 / 30;  // 30 keys a second, as a key held down repeats
constexpr int big_menu_bytes = 1 << 20;

// A program and its labels, for one fixture.
struct measured {
  std::string name;
  pty_run_options options;
  std::vector<std::string> labels;
  int want_exit = 0;
};

std::vector<std::string> labels_of(int items) {
  std::vector<std::string> labels;
  for (int i = 1; i <= items; ++i) labels.push_back("Program " + std::to_string(i));
  return labels;
}

// A menu file of these labels, each running `true`, in the figures' colours.
std::string numbered_menu(int items) {
  std::string menu = "SET COLOR FOREGRND 15\nSET COLOR BACKGRND 1\n";
  std::vector<std::string> labels = labels_of(items);
  for (size_t i = 0; i < labels.size(); ++i)
    menu += std::to_string(101 + i) + " \"" + labels[i] + "\" true\n";
  return menu;
}

std::vector<std::string> dialog_argv(const char* program, int items) {
  std::vector<std::string> argv = {
      program, "--menu", "Velmora", std::to_string(items + 8), "40", std::to_string(items)};
  std::vector<std::string> labels = labels_of(items);
  for (size_t i = 0; i < labels.size(); ++i) {
    argv.push_back(std::to_string(i + 1));
    argv.push_back(labels[i]);
  }
  return argv;
}

measured shell_at(const figures_setup& f, const std::string& menu, int items) {
  measured m;
  m.name = f.shells[0].label;
  m.options.argv = {f.shells[0].path, menu};
  m.options.cwd = f.dir;
  m.options.env = base_env();
  m.options.typed = "\x1bOH";  // the picture at once, as in the time to the menu
  m.options.at_waits = {"\x1b"};
  m.labels = labels_of(items);
  return m;
}

measured dialog_at(const figures_setup& f, int items) {
  measured m;
  m.name = "dialog";
  m.options.argv = dialog_argv("dialog", items);
  m.options.cwd = f.dir;
  m.options.env = base_env();
  m.options.at_waits = {"\x1b"};
  m.labels = labels_of(items);
  m.want_exit = 255;
  return m;
}

struct menu_figures {
  std::vector<double> menu_ms, peak_kib, bytes;
  int failed = 0;
};

void run_menu(const measured& m, menu_figures* t) {
  pty_run_options o = m.options;
  o.menu_labels = m.labels;
  pty_run_result r = pty_run(o);
  if (r.killed || r.exit_code != m.want_exit || r.menu_ms == 0) {
    ++t->failed;
    return;
  }
  t->menu_ms.push_back(r.menu_ms);
  t->peak_kib.push_back(static_cast<double>(r.menu_peak_kib));
  t->bytes.push_back(static_cast<double>(r.bytes_before));
}

// Several programs, measured in turn run by run.
std::vector<menu_figures> run_menus(const std::vector<measured>& ms, int runs) {
  std::vector<menu_figures> t(ms.size());
  for (int i = 0; i < runs; ++i)
    for (size_t k = 0; k < ms.size(); ++k) run_menu(ms[k], &t[k]);
  return t;
}

std::string menu_cell(const menu_figures& t) {
  char b[128];
  std::snprintf(b, sizeof b, "%s, %s, %.0f bytes", ms(median(t.menu_ms)).c_str(),
                kib(median(t.peak_kib)).c_str(), median(t.bytes));
  return b;
}

void row(const std::string& figure, const std::string& ours, const std::string& peers) {
  std::printf("| %s | %s | %s |\n", figure.c_str(), ours.c_str(), peers.c_str());
}

void sessions_rows(const figures_setup& f) {
  const contender& shell = f.contenders[0];
  const contender* dialog = nullptr;
  const contender* minimal = nullptr;
  for (const contender& c : f.contenders) {
    if (c.name == "dialog") dialog = &c;
    if (c.name == "minimal program") minimal = &c;
  }
  for (int count : {1, 10, 100, 500}) {
    int rounds = count >= 500 ? 1 : 3;
    std::vector<std::vector<double>> pss(3);
    const contender* who[3] = {&shell, dialog, minimal};
    for (int round = 0; round < rounds; ++round)
      for (int k = 0; k < 3; ++k) {
        pty_run_options o;
        o.argv = who[k]->argv;
        o.cwd = f.dir;
        o.env = base_env();
        o.typed = who[k]->typed;
        o.limit_ms = 60000;
        sessions_result r = sessions_pss(o, count, who[k]->leave.c_str());
        for (long v : r.pss_kib) pss[static_cast<size_t>(k)].push_back(static_cast<double>(v));
      }
    double ours = median(pss[0]), least = median(pss[2]);
    row("PSS per session, " + std::to_string(count) + " waiting",
        kib(ours) + " (" + ratio(ours, least) + " of the minimal program's)",
        "dialog " + kib(median(pss[1])) + ", minimal program " + kib(least));
  }
}

void items_rows(const figures_setup& f) {
  std::ofstream(f.dir + "/one.asc") << numbered_menu(1);
  std::ofstream(f.dir + "/fifteen.asc") << numbered_menu(15);
  std::vector<measured> ms = {shell_at(f, "one.asc", 1), shell_at(f, "fifteen.asc", 15),
                              dialog_at(f, 1), dialog_at(f, 15)};
  std::vector<menu_figures> t = run_menus(ms, f.runs);
  row("1 item: time to the menu, VmHWM, bytes of the showing", menu_cell(t[0]),
      "dialog " + menu_cell(t[2]));
  row("15 items: likewise", menu_cell(t[1]), "dialog " + menu_cell(t[3]));
}

void big_menu_rows(const figures_setup& f) {
  // Lines the loader reads and skips, then the 15 items: the whole file is read, and only the
  // items are kept.
  std::string big;
  while (big.size() < static_cast<size_t>(big_menu_bytes)) big += "skipped-one-word-line\n";
  std::ofstream(f.dir + "/big.asc") << big << numbered_menu(15);
  std::vector<measured> ms = {shell_at(f, "fifteen.asc", 15), shell_at(f, "big.asc", 15)};
  std::vector<menu_figures> t = run_menus(ms, f.runs);
  row("1 MB menu file (15 items after 1 MB of skipped lines): time to the menu, VmHWM",
      ms3(median(t[1].menu_ms)) + ", " + kib(median(t[1].peak_kib)),
      "the same 15 items alone: " + ms3(median(t[0].menu_ms)) + ", " + kib(median(t[0].peak_kib)));
}

void window_rows(const figures_setup& f) {
  std::vector<measured> ms = {shell_at(f, "vurudoza.asc", 8), dialog_at(f, 8),
                              shell_at(f, "vurudoza.asc", 8), dialog_at(f, 8)};
  for (size_t k = 2; k < 4; ++k) {
    ms[k].options.rows = 100;
    ms[k].options.cols = 300;
  }
  std::vector<menu_figures> t = run_menus(ms, f.runs);
  row("80x25: time to the menu, VmHWM, bytes of the showing", menu_cell(t[0]),
      "dialog " + menu_cell(t[1]));
  row("300x100: likewise", menu_cell(t[2]), "dialog " + menu_cell(t[3]));
}

// The reference for moving the bar one label down, priced as the showing's reference is: a
// cursor address and a colour change for each of the two labels, their glyphs, and the cursor
// back on the bar. Shorter moves can beat it.
size_t bar_move_reference_bytes() {
  term_caps caps = term_caps_ansi();
  setenv("TERM", "xterm", 1);
  term_caps_load(&caps);
  constexpr int normal = 0x1F, highlight = 0x79, row_from = 6, col = 50;
  std::string s;
  put_move(&s, caps, row_from, col);
  put_attr(&s, caps, highlight, normal);
  s += "Program 2";
  put_move(&s, caps, row_from + 1, col);
  put_attr(&s, caps, normal, highlight);
  s += "Program 3";
  put_move(&s, caps, row_from + 1, col);
  return s.size();
}

void held_rows(const figures_setup& f) {
  measured shell = shell_at(f, "vurudoza.asc", 8);
  measured dialog = dialog_at(f, 8);
  measured whiptail = dialog_at(f, 8);
  whiptail.name = "whiptail";
  whiptail.options.argv = dialog_argv("whiptail", 8);
  whiptail.options.at_waits = {"\x1b\x1b"};
  // Down, as xterm sends it in application mode. The shell's bar goes round the ring, so Down
  // alone moves it every time; the peers' bar stops at the last item, so theirs sweeps down
  // and up again, every key a move.
  const std::string down = "\x1bOB", up = "\x1bOA";
  std::vector<std::string> sweep(7, down);
  sweep.insert(sweep.end(), 7, up);
  shell.options.held = {down};
  dialog.options.held = whiptail.options.held = sweep;
  std::string cells;
  for (measured* m : {&shell, &dialog, &whiptail}) {
    pty_run_options o = m->options;
    o.held_count = held_keys;
    o.held_interval_ms = held_interval_ms;
    o.limit_ms = 120000;
    pty_run_result r = pty_run(o);
    char b[160];
    if (r.killed || r.exit_code != m->want_exit || r.held_bytes == 0)
      std::snprintf(b, sizeof b, "%s failed", m->name.c_str());
    else
      std::snprintf(b, sizeof b, "%s %.1f bytes, %.3f ms CPU", m->name.c_str(),
                    static_cast<double>(r.held_bytes) / held_keys, r.held_cpu_ms / held_keys);
    cells += (cells.empty() ? "" : "; ") + std::string(b);
  }
  row("a key held down (30 a second, 1000 keys, each moving the bar): per key", cells,
      "reference for moving the bar: " + std::to_string(bar_move_reference_bytes()) + " bytes");
}

}  // namespace

void take_and_print_growth(const figures_setup& f) {
  bool any = false;
  for (const char* s : {"scale", "items", "bigmenu", "window", "held"}) any = any || section(s);
  if (!any) return;
  std::printf("\n## How cost grows (medians of %d runs unless said)\n\n", f.runs);
  std::printf("| figure | %s | peers or reference |\n|---|---|---|\n", f.shells[0].label.c_str());
  if (section("scale")) sessions_rows(f);
  if (section("items")) items_rows(f);
  if (section("bigmenu")) big_menu_rows(f);
  if (section("window")) window_rows(f);
  if (section("held")) held_rows(f);
  std::printf(
      "\nAs above: TERM=xterm, LANG=C.UTF-8, ESCDELAY=25, the shell with Home typed ahead. PSS per "
      "session: smaps_rollup of each of N copies waiting at once (3 rounds, 1 at 500). Item "
      "counts and window sizes: time to the menu, VmHWM at the first wait and the bytes written "
      "until then. The 1 MB file: %d bytes of one-word lines the loader reads and skips, then "
      "the 15 items. The held key: one run of %d keys, one every %.1f ms, from the menu's first "
      "wait (the shell: Down, round its ring; the peers, whose bar stops at the ends: 7 Downs and "
      "7 Ups in turn); bytes and the program's CPU time (schedstat) from the first key until 200 "
      "ms after "
      "the last, per key.\n",
      big_menu_bytes, held_keys, held_interval_ms);
}
