// Whole-process figures: time to a usable menu, bytes per showing, peak memory, each beside
// what users would otherwise pick (dialog and whiptail showing the same 8 items).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "menu/menu_file.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/test_console.h"
#include "platform/test_dos.h"
#include "screen/banner.h"
#include "screen/menu_box.h"
#include "shell/shell_state.h"

namespace {

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct run_result {
  double ms = 0;
  size_t bytes = 0;
  long peak_kib = 0;  // VmHWM seen while the run went on
};

long vm_hwm_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Runs argv in an 80x25 pseudo-terminal with `typed` already waiting as input, and `later`
// typed after later_ms; collects what it writes until it ends.
run_result run_in_pty(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& typed, const std::string& later = "", int later_ms = 0) {
  run_result r;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  double start = now_ms();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return r;
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("ESCDELAY", "25", 1);  // the peers would otherwise wait a second after Escape
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (!typed.empty() && write(master, typed.data(), typed.size()) < 0) return r;
  bool sent_later = later.empty();
  char buf[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    int ready = poll(&p, 1, 20);
    if (!sent_later && now_ms() - start >= later_ms) {
      r.peak_kib = std::max(r.peak_kib, vm_hwm_kib(pid));
      if (write(master, later.data(), later.size()) < 0) break;
      sent_later = true;
    }
    if (ready <= 0) {
      if (now_ms() - start > 20000) break;
      continue;
    }
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    r.bytes += static_cast<size_t>(n);
  }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  r.ms = now_ms() - start;
  close(master);
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct peer {
  const char* name;
  std::vector<std::string> argv;
};

// The fewest bytes that could show the picture and the box: each non-blank cell's glyph in UTF-8.
size_t minimal_showing_bytes() {
  shell_state_reset();
  test_console_start();
  shell.work_buffer = static_cast<unsigned char*>(std::malloc(work_buffer_size));
  clear_screen(0x1F);
  draw_banner(shell.work_buffer, 0x1F);
  draw_menu_box(0x1F, menu_title, 8);
  size_t bytes = 0;
  for (const screen_cell& c : shell.console.cells) {
    if (c.ch == ' ' || c.ch == 0) continue;
    char utf8[4];
    bytes += static_cast<size_t>(utf8_encode(cp437_to_unicode(c.ch), utf8));
  }
  shell_state_reset();
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  std::string dir = "/tmp/vzfiguresXXXXXX";
  if (!mkdtemp(dir.data())) return 1;
  std::string menu = "SET COLOR FOREGRND 15\nSET COLOR BACKGRND 1\n";
  std::vector<std::string> peer_items;
  for (int i = 1; i <= 8; ++i) {
    menu += std::to_string(100 + i) + " \"Program " + std::to_string(i) + "\" true\n";
    peer_items.push_back(std::to_string(i));
    peer_items.push_back("Program " + std::to_string(i));
  }
  std::ofstream(dir + "/vurudoza.asc") << menu;
  std::ofstream(dir + "/wait.asc") << "100 Wait \"sleep 1\"\n";

  std::vector<peer> peers = {{"vurudoza", {VZ_BUILD_DIR "/vurudoza"}},
                             {"dialog", {"dialog", "--menu", "Velmora", "16", "40", "8"}},
                             {"whiptail", {"whiptail", "--menu", "Velmora", "16", "40", "8"}}};
  for (size_t i = 1; i < peers.size(); ++i)
    peers[i].argv.insert(peers[i].argv.end(), peer_items.begin(), peer_items.end());

  std::printf(
      "| program | time to menu and out (median of %d) | bytes written | ratio to dialog |\n",
      runs);
  std::printf("|---|---|---|---|\n");
  double dialog_ms = 0;
  std::vector<std::pair<double, size_t>> rows;
  for (const auto& p : peers) {
    std::vector<double> times;
    size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
      run_result r = run_in_pty(p.argv, dir, "\x1b");
      times.push_back(r.ms);
      bytes = r.bytes;
    }
    rows.emplace_back(median(times), bytes);
    if (std::strcmp(p.name, "dialog") == 0) dialog_ms = median(times);
  }
  for (size_t i = 0; i < peers.size(); ++i)
    std::printf("| %s | %.1f ms | %zu | %.2f |\n", peers[i].name, rows[i].first, rows[i].second,
                dialog_ms > 0 ? rows[i].first / dialog_ms : 0.0);

  size_t minimal = minimal_showing_bytes();
  std::printf(
      "\nminimal encoding of one showing (glyph bytes of non-blank cells): %zu bytes; "
      "vurudoza wrote %.2fx that\n",
      minimal, static_cast<double>(rows[0].second) / static_cast<double>(minimal));

  run_result w = run_in_pty({VZ_BUILD_DIR "/vurudoza", "wait.asc"}, dir, "\r", "\x1b", 500);
  std::printf("peak resident memory (VmHWM) of the shell while a child runs: %ld KiB\n",
              w.peak_kib);
  std::string rm = "rm -rf " + dir;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
