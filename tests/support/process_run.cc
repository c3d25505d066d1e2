// Runs a program to its end, collecting what it wrote.
#include "process_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Forks; the child gets standard input from /dev/null, its output and error into pipes, and
// runs body, which must not return. The parent collects both streams to their end (or 10 s of
// silence, which kills a hung child) and the exit status.
process_result run_forked(const std::function<void()>& body) {
  process_result r;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  // Whatever our stdio holds would otherwise be written a second time by the child.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    body();
    // Reached only when body returns, as it does in run_process when execv fails.
    _exit(127);
  }
  // While the parent holds a write end, read never reports the end of the stream, and the loop
  // could finish only by its timeout.
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_fds = 2;
  while (open_fds > 0) {
    // The 10 seconds start again at each poll, so a child that keeps writing may run longer.
    if (poll(fds, 2, 10000) <= 0) break;  // a hung child fails the test, not the suite
    for (int i = 0; i < 2; ++i) {
      // A pipe closed with nothing left in it reports POLLHUP alone; without that test its end
      // would go unseen. A stream already ended has fd -1, which poll ignores.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  // Streams are still open here only after the break. The kill must come before waitpid, which
  // would otherwise block on a hung child.
  if (open_fds > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal becomes 128 plus its number, so the SIGKILL above gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  for (auto& p : fds)
    if (p.fd >= 0) close(p.fd);
  return r;
}

}  // namespace

process_result run_process(const std::vector<std::string>& argv, const std::string& cwd,
                           const std::vector<std::string>& extra_env) {
  return run_forked([&] {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // putenv keeps the pointer instead of copying; the strings in extra_env last until execv
    // replaces the process.
    for (const auto& e : extra_env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
  });
}

process_result run_in_child(const std::function<void()>& fn) {
  return run_forked([&] {
    fn();
    // _exit does not flush stdio, and output to a pipe is fully buffered, so what fn printed would
    // be lost.
    std::fflush(stdout);
    _exit(0);
  });
}

pid_t fork_call(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  return pid;
}

// Returns the raw wait status, to be read with WIFEXITED and the like, or -1 once the child had to
// be killed. A timeout of 0 still checks once.
int wait_ended(pid_t pid, int timeout_ms) {
  for (int waited = 0;; waited += 5) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (waited >= timeout_ms) break;
    usleep(5000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

bool wait_sleeping(pid_t pid, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 2) {
    if (process_state(pid) == 'S') return true;
    usleep(2000);
  }
  return false;
}

char process_state(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold spaces or parentheses, so the last one is sought: in
  // "42 (a) b) S 1" the state is two places after it. A process that is gone reads as empty and
  // gives '?'.
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

std::vector<pid_t> process_children(pid_t pid) {
  std::string p = std::to_string(pid);
  std::istringstream in(read_file("/proc/" + p + "/task/" + p + "/children"));
  std::vector<pid_t> children;
  for (pid_t child; in >> child;) children.push_back(child);
  return children;
}

bool signal_pending(pid_t pid, int sig) {
  std::istringstream in(read_file("/proc/" + std::to_string(pid) + "/status"));
  // Signal n is bit n - 1 of the mask: SIGTERM, 15, is 0x4000.
  unsigned long long bit = 1ULL << (sig - 1);
  for (std::string line; std::getline(in, line);) {
    // SigPnd holds signals pending for the thread, ShdPnd those for the whole process. Both
    // prefixes are seven characters, hence substr(7).
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
  }
  return false;
}

std::string make_temp_dir() {
  char tmpl[] = "/tmp/vztestXXXXXX";
  const char* dir = mkdtemp(tmpl);
  return dir ? dir : "";
}

void remove_tree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec given, a directory that cannot be opened yields an empty list instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as "", which the /proc readers above rely on for a process
// that has ended.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // return.
  std::ofstream(path, std::ios::binary) << text;
}
