// What the figures' files share: the programs measured, the setup of a run, medians and the
// way figures are written.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The conditions every program runs under: its own 80x25 pseudo-terminal and these variables.
inline std::vector<std::string> base_env() {
  return {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "ESCDELAY=25"};
}

// The hand-overs of one chain run: the chain's first program ends with 7 this many times.
constexpr int chain_length = 1000;

struct shell_build {
  std::string label, path;
};

// One program at its menu: what is typed before it starts, and what makes it leave.
struct contender {
  std::string name;
  std::vector<std::string> argv;
  std::string typed;  // before it starts
  std::string leave;  // once the menu is up and it waits for a key
  int want_exit = 0;
  bool shell = false;
};

// What one run of the figures works with: the builds, the fixtures and the peers.
struct figures_setup {
  int runs = 20;
  std::string self;  // this program, which runs the bare loop alone for strace
  std::vector<shell_build> shells;
  std::string dir;      // the fixtures: the menus, the counter of the chains
  std::string tiny;     // the chain's tiny program
  std::string counter;  // where it counts its runs
  std::string short_path, long_path;
  std::vector<std::string> labels;  // the 8 items' labels, as every program shows them
  std::vector<std::string> dialog, whiptail;
  std::vector<contender> contenders;  // the shells, then dialog, whiptail, the minimal program
};

inline std::string ms(double v) {
  char b[32];
  std::snprintf(b, sizeof b, v < 10 ? "%.2f ms" : "%.1f ms", v);
  return b;
}
inline std::string ms3(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f ms", v);
  return b;
}
inline std::string kib(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f KiB", v);
  return b;
}
inline std::string ratio(double a, double b) {
  char s[32];
  std::snprintf(s, sizeof s, "%.2fx", b > 0 ? a / b : 0.0);
  return s;
}
inline const char* met(bool yes) {
  return yes ? "yes" : "**no**";
}

// The items' labels: "Program 1" and on, or with FIGURE_MENU=cjk the same eight labelled in
// Chinese (two columns a character), for what Unicode's widths and clusters cost.
inline bool cjk_menu() {
  const char* want = std::getenv("FIGURE_MENU");
  return want && std::string(want) == "cjk";
}
inline std::string item_label(int i) {
  return cjk_menu() ? "\xE7\xA8\x8B\xE5\xBA\x8F " + std::to_string(i) + " \xE5\x8F\xB7"
                    : "Program " + std::to_string(i);
}

// FIGURE_SECTIONS=menu,child,chain,sessions,bytes picks some of them (all when unset).
inline bool section(const char* name) {
  const char* want = std::getenv("FIGURE_SECTIONS");
  return !want ||
         ("," + std::string(want) + ",").find("," + std::string(name) + ",") != std::string::npos;
}

// How cost grows: sessions, menu size, a big menu file, a large window, a key held down; each
// with the peers where they apply. Prints its own table.
void take_and_print_growth(const figures_setup& f);
