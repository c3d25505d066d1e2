// A child for the runner tests: logs how it was called, then follows its plan for this run.
//
//   scripted_child NAME [ARGS...]
//
// VZ_CHILD_LOG names the log: each run appends "NAME [arg][arg]..." (the args after NAME).
// VZ_CHILD_PLAN names the plan: lines "NAME TIMES CODE [OP [TEXT]]", taken in order, each
// covering TIMES runs of NAME (the run count is the log's earlier lines for NAME). A run past
// the plan exits 0. OPs:
//   write TEXT    slot 1 of the exchange file (from the -e word) holds TEXT
//   tag TEXT      the same with the tag 201
//   signal N      the child kills itself with signal N
//   parent N      sends signal N to its parent, then exits CODE
//   term          sends SIGTERM to its parent and waits to be sent it back, then exits CODE
//   readline      reads one line from standard input and logs it, then exits CODE
//   say TEXT      prints TEXT on standard output
//   sigstate      logs how many signals it ignores and blocks, then exits CODE
//   stop          stops itself (a helper continues it once it is stopped), then exits CODE
//   stopparent    stops its parent (SIGSTOP), then exits CODE: the parent is caught between two
//                 runs for as long as the test likes
//   probe         logs what the exchange file is: "NAME: exchange size=S mode=M" (octal), or
//                 "NAME: exchange missing"
//   fifo          the exchange file is replaced by a FIFO that nobody writes
//   heldfifo      the same, and a process of its own keeps the FIFO open for writing for 10 s
//   ttylink       the exchange file is replaced by a symbolic link to its terminal
//   dir           the exchange file is replaced by an empty directory
//   fulldir       the same, with a file "kept" in it
//   foreign TEXT  the exchange file is replaced by a slot file holding TEXT that another account
//                 (uid and gid 65534) owns
//   foreignlink TEXT  the same with a link that account owns, to such a file of the user's own
//                 (beside the log, as "planted")
//   rename FROM TO  renames FROM to TO
//   trap N...     logs "NAME: got-N" and exits 0 when one of these signals comes; waits for it
//   ignore N...   ignores these signals, then waits (at most 20 s, like trap)
//   slot OFF LEN TEXT  the exchange file is the header with slot 1 at OFF for LEN bytes (any
//                 values, true or not), followed by TEXT
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "chain/slot_format.h"

namespace {

std::string log_path;
std::string name;

void append_log(const std::string& line) {
  std::ofstream out(log_path, std::ios::app);
  out << line << '\n';
}

int earlier_runs() {
  std::ifstream in(log_path);
  std::string line;
  int runs = 0;
  while (std::getline(in, line))
    if (line == name || line.rfind(name + " ", 0) == 0) ++runs;
  return runs;
}

void write_exchange(const std::string& path, const std::string& text, uint16_t tag,
                    uint32_t offset = slot_header_size, int length = -1) {
  slot_header_record h;
  h.tag = tag;
  h.offsets[0] = offset;
  h.lengths[0] = static_cast<uint16_t>(length < 0 ? text.size() : static_cast<size_t>(length));
  std::string bytes(slot_header_size, '\0');
  slot_header_encode(h, reinterpret_cast<unsigned char*>(bytes.data()));
  bytes += text;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void probe_exchange(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return append_log(name + ": exchange missing");
  char mode[8];
  std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
  append_log(name + ": exchange size=" + std::to_string(st.st_size) + " mode=" + mode);
}

void on_term(int) {
  append_log(name + ": got-TERM");
  _exit(0);
}

void on_trapped(int sig) {
  append_log(name + ": got-" + std::to_string(sig));
  _exit(0);
}

// Each signal number in text gets fn as its handler.
void handle_each(const std::string& text, void (*fn)(int)) {
  std::istringstream in(text);
  for (int sig; in >> sig;) signal(sig, fn);
}

[[noreturn]] void wait_for_signals() {
  alarm(20);  // a shell that never passes the signal on fails the test, not hangs it
  for (;;) pause();
}

// The FIFO outlives this child: a process of its own holds it open for writing, away from the
// terminal, and gives up after a while so that nothing is left behind for long.
void hold_fifo(const std::string& path) {
  if (fork() != 0) return;
  setsid();
  for (int fd = 0; fd < 3; ++fd) close(fd);
  if (open(path.c_str(), O_RDWR) < 0) _exit(1);
  sleep(10);
  _exit(0);
}

int replace_exchange(const std::string& path, const std::string& op) {
  if (unlink(path.c_str()) != 0) return 121;
  if (op == "fifo" || op == "heldfifo") {
    if (mkfifo(path.c_str(), 0600) != 0) return 121;
    if (op == "heldfifo") hold_fifo(path);
  }
  if (op == "ttylink" && (!ttyname(0) || symlink(ttyname(0), path.c_str()) != 0)) return 121;
  if ((op == "dir" || op == "fulldir") && mkdir(path.c_str(), 0700) != 0) return 121;
  if (op == "fulldir") std::ofstream(path + "/kept") << "kept\n";
  return 0;
}

// Another account's file or link, made beside path and renamed over it as that account could.
int plant_foreign(const std::string& path, const std::string& op, const std::string& text) {
  constexpr uid_t other = 65534;
  std::string planted = path + ".planted";
  if (op == "foreign") {
    write_exchange(planted, text, slot_tag);
    if (chown(planted.c_str(), other, other) != 0) return 121;
  } else {
    std::string target = log_path.substr(0, log_path.rfind('/') + 1) + "planted";
    write_exchange(target, text, slot_tag);
    if (symlink(target.c_str(), planted.c_str()) != 0) return 121;
    if (lchown(planted.c_str(), other, other) != 0) return 121;
  }
  return rename(planted.c_str(), path.c_str()) == 0 ? 0 : 121;
}

void log_signal_state() {
  int ignored = 0, blocked = 0;
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction sa {};
    if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) ++ignored;
    if (sigismember(&mask, sig) == 1) ++blocked;
  }
  append_log(name + ": ignored=" + std::to_string(ignored) + " blocked=" + std::to_string(blocked));
}

// The state letter of /proc/PID/stat, the field after the parenthesised name.
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

void stop_and_continue() {
  pid_t me = getpid();
  if (fork() == 0) {
    for (int i = 0; i < 20000 && process_state(me) != 'T'; ++i) usleep(500);
    kill(me, SIGCONT);
    _exit(0);
  }
  raise(SIGSTOP);
  append_log(name + ": continued");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::getenv("VZ_CHILD_LOG")) return 120;
  log_path = std::getenv("VZ_CHILD_LOG");
  name = argv[1];
  std::string exchange;
  std::string line = name;
  for (int i = 2; i < argc; ++i) {
    line += std::string("[") + argv[i] + "]";
    if (std::strncmp(argv[i], "-e", 2) == 0 && argv[i][2]) exchange = argv[i] + 3;
  }
  int run = earlier_runs();
  if (line != name) line.insert(name.size(), " ");
  append_log(line);

  const char* plan_path = std::getenv("VZ_CHILD_PLAN");
  std::ifstream plan(plan_path ? plan_path : "");
  std::string entry;
  int covered = 0;
  while (std::getline(plan, entry)) {
    std::istringstream in(entry);
    std::string who, op;
    int times = 0, code = 0;
    if (!(in >> who >> times >> code) || who != name) continue;
    covered += times;
    if (run >= covered) continue;
    in >> op;
    std::string text;
    if (in.peek() == ' ') in.get();
    std::getline(in, text);
    if (op == "write" || op == "tag") write_exchange(exchange, text, op == "tag" ? 201 : slot_tag);
    if (op == "signal") raise(std::atoi(text.c_str()));
    if (op == "parent") kill(getppid(), std::atoi(text.c_str()));
    if (op == "term") {
      signal(SIGTERM, on_term);
      kill(getppid(), SIGTERM);
      wait_for_signals();
    }
    if (op == "probe") probe_exchange(exchange);
    if ((op == "foreign" || op == "foreignlink") && plant_foreign(exchange, op, text) != 0)
      return 121;
    if (op == "rename") {
      std::istringstream names(text);
      std::string from, to;
      if (!(names >> from >> to) || rename(from.c_str(), to.c_str()) != 0) return 121;
    }
    for (const char* replaced : {"fifo", "heldfifo", "ttylink", "dir", "fulldir"})
      if (op == replaced && replace_exchange(exchange, op) != 0) return 121;
    if (op == "trap" || op == "ignore") {
      handle_each(text, op == "trap" ? on_trapped : SIG_IGN);
      wait_for_signals();
    }
    if (op == "slot") {
      std::istringstream fields(text);
      uint32_t offset = 0;
      int length = 0;
      fields >> offset >> length;
      if (fields.peek() == ' ') fields.get();
      std::string rest;
      std::getline(fields, rest);
      write_exchange(exchange, rest, slot_tag, offset, length);
    }
    if (op == "say") std::cout << text << std::endl;
    if (op == "sigstate") log_signal_state();
    if (op == "stop") stop_and_continue();
    if (op == "stopparent") kill(getppid(), SIGSTOP);
    if (op == "readline") {
      std::string typed;
      std::getline(std::cin, typed);
      append_log(name + ": read=" + typed);
    }
    return code;
  }
  return 0;
}
