// The whole-process runner: a pseudo-terminal without echo, typed-ahead input, a watch on the
// program's system calls to see when it waits for a key, and a hard time limit.
#include "pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "screen_watch.h"

namespace {

// How long output must stay quiet to count as a wait, where /proc cannot tell.
constexpr double quiet_ms = 250;

[[noreturn]] void run_child(int slave, const pty_run_options& o) {
  if (login_tty(slave) != 0) _exit(126);
  if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
  for (const std::string& e : o.env) {
    if (e.find('=') == std::string::npos)
      unsetenv(e.c_str());
    else
      putenv(const_cast<char*>(e.c_str()));
  }
  std::vector<char*> args;
  for (const std::string& a : o.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

enum wait_state { not_waiting, waiting, unknown };

// Whether the program sleeps in a call that waits for input without a time limit: a read, or
// a poll or select with no timeout. Escape waits and paced drawing use a timeout, so they
// do not count.
wait_state key_wait(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  if (!in) return unknown;
  std::string first;
  if (!(in >> first)) return unknown;
  if (first == "running" || first == "-1") return not_waiting;
  long nr = std::strtol(first.c_str(), nullptr, 10);
  unsigned long long a[6] = {};
  for (unsigned long long& v : a) {
    std::string word;
    if (!(in >> word)) return not_waiting;
    v = std::strtoull(word.c_str(), nullptr, 16);
  }
  if (nr == SYS_read) return waiting;
#ifdef SYS_poll
  if (nr == SYS_poll) return static_cast<int>(a[2]) < 0 ? waiting : not_waiting;
#endif
#ifdef SYS_select
  if (nr == SYS_select) return a[4] == 0 ? waiting : not_waiting;
#endif
  if (nr == SYS_pselect6) return a[4] == 0 ? waiting : not_waiting;
  if (nr == SYS_ppoll) return a[2] == 0 ? waiting : not_waiting;
  return not_waiting;
}

bool has_child(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::string word;
  return static_cast<bool>(in >> word);
}

long status_kib(pid_t pid, const char* field) {
  return proc_kib(pid, "status", field);
}

void send(int master, const std::string& s) {
  if (!s.empty() && write(master, s.data(), s.size()) < 0) {
    // The program is gone; its end is seen by waitpid.
  }
}

// The program's time on a CPU so far, from the scheduler's own count (nanoseconds).
double cpu_ms(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  in >> ns;
  return static_cast<double>(ns) / 1e6;
}

// Reads what the program writes for ms, counting the bytes.
size_t read_for(int master, double ms) {
  size_t total = 0;
  char buf[65536];
  double end = mono_ms() + ms;
  for (double now = mono_ms(); now < end; now = mono_ms()) {
    pollfd p{master, POLLIN, 0};
    int wait = static_cast<int>(end - now) + 1;
    if (poll(&p, 1, wait) <= 0) continue;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

// The held key: typed at its pace, the output counted, then a moment for the last one to show.
void hold_key(const pty_run_options& o, pid_t pid, int master, pty_run_result* r) {
  constexpr double settle_ms = 200;
  double cpu = cpu_ms(pid);
  size_t bytes = 0;
  for (int k = 0; k < o.held_count; ++k) {
    send(master, o.held[static_cast<size_t>(k) % o.held.size()]);
    bytes += read_for(master, o.held_interval_ms);
  }
  bytes += read_for(master, settle_ms);
  r->held_cpu_ms = cpu_ms(pid) - cpu;
  r->held_bytes = bytes;
  r->bytes_total += bytes;
}

size_t drain(int master) {
  size_t total = 0;
  char buf[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return total;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return total;
    total += static_cast<size_t>(n);
  }
}

}  // namespace

double mono_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long proc_kib(pid_t pid, const char* file, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return 0;
}

int pty_key_wait(pid_t pid) {
  wait_state w = key_wait(pid);
  return w == unknown ? -1 : w == waiting ? 1 : 0;
}

pid_t pty_start(const pty_run_options& o, int* master_out) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(o.rows);
  ws.ws_col = static_cast<unsigned short>(o.cols);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return -1;
  // Without echo: keys typed ahead would otherwise come back as "^[" and count as output.
  termios tio{};
  tcgetattr(slave, &tio);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Enter typed ahead reaches a program as a line feed while the terminal is still cooked.
  if (o.keep_cr) tio.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  tcsetattr(slave, TCSANOW, &tio);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) run_child(slave, o);
  close(slave);
  if (pid < 0) {
    close(master);
    return -1;
  }
  send(master, o.typed);
  *master_out = master;
  return pid;
}

pty_run_result pty_run(const pty_run_options& o) {
  pty_run_result r;
  bool watch_screen = !o.menu_labels.empty();
  screen_watch screen;
  if (watch_screen) screen_watch_open(&screen, o.rows, o.cols, o.menu_labels);
  // The labels' return: 0 not asked or not yet due, 1 waiting for them to go, 2 to come back.
  int again = 0;
  bool held_done = o.held_count == 0 || o.held.empty();
  int master = -1;
  double start = mono_ms();
  pid_t pid = pty_start(o, &master);
  if (pid < 0) return r;
  size_t sent = 0;           // entries of at_waits typed so far
  bool was_waiting = false;  // the last look found it waiting: the same wait, type nothing
  double last_output = start;
  char buf[65536];
  int status = 0;
  for (;;) {
    // Woken at once by output, as a terminal would read it; else every 0.1 ms, the
    // resolution of every figure taken here.
    pollfd p{master, POLLIN, 0};
    timespec tick{0, 100000};
    if (ppoll(&p, 1, &tick, nullptr) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        r.bytes_total += static_cast<size_t>(n);
        last_output = mono_ms();
        if (watch_screen && (r.menu_ms == 0 || again > 0)) {
          screen_watch_feed(&screen, buf, static_cast<size_t>(n));
          bool shown = screen_watch_all_shown(screen);
          if (r.menu_ms == 0 && shown) r.menu_ms = last_output - start;
          if (again == 1 && !shown) again = 2;
          if (again == 2 && shown) {
            r.labels_again_at = last_output;
            again = -1;
          }
        }
        continue;
      }
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    double now = mono_ms();
    bool menu_up = !watch_screen || r.menu_ms > 0;
    if (o.watch_waits && menu_up && (sent < o.at_waits.size() || r.waiting_ms == 0)) {
      wait_state w = key_wait(pid);
      if (w == unknown) r.syscall_seen = false;
      bool quiet = r.bytes_total > 0 && now - last_output >= quiet_ms;
      bool now_waiting = w == waiting || (w == unknown && quiet);
      // A wait for a child looks like a wait for a key: after the first key, the next is typed
      // only once the labels are back, at whichever wait that is.
      bool labels_due = o.labels_again && sent >= 1 && again != -1;
      if (labels_due) now_waiting = false;
      if (now_waiting && !was_waiting) {
        if (r.waiting_ms == 0) {
          r.waiting_ms = now - start;
          r.bytes_before = r.bytes_total;
          r.menu_peak_kib = status_kib(pid, "VmHWM:");
        }
        if (!held_done) {
          hold_key(o, pid, master, &r);
          held_done = true;
          was_waiting = false;  // the wait it is in now is the next one to answer
          continue;
        }
        if (sent < o.at_waits.size()) {
          if (sent == 0) r.first_key_ms = mono_ms() - start;
          if (sent == 0 && o.labels_again) again = 1;
          send(master, o.at_waits[sent++]);
        }
        if (w == unknown) last_output = now;  // the next wait needs its own silence
      }
      was_waiting = now_waiting && w != unknown;
    }
    if (o.sample_child_memory && has_child(pid)) {
      r.peak_kib = std::max(r.peak_kib, status_kib(pid, "VmHWM:"));
      r.rss_kib = std::max(r.rss_kib, status_kib(pid, "VmRSS:"));
    }
    if (now - start > o.limit_ms) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.killed = true;
      break;
    }
  }
  r.exit_ms = mono_ms() - start;
  r.bytes_total += drain(master);
  if (r.waiting_ms == 0) r.bytes_before = r.bytes_total;
  if (!r.killed && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  close(master);
  if (watch_screen) screen_watch_close(&screen);
  return r;
}
