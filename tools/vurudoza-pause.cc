// vurudoza-pause: runs a command, then waits for Enter, so what a plain item prints can be read
// before the menu is drawn over it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/exit_signal.h"
#include "platform/write_all.h"
#include "terminfo/terminfo_find.h"
#include "tool_help.h"

namespace {

constexpr int status_not_started = 127;  // as a POSIX shell reports a command it cannot run

constexpr char usage_text[] =
    "usage: vurudoza-pause COMMAND [ARG...]\n"
    "Runs COMMAND with its arguments as given, then waits for Enter on the terminal;\n"
    "ends with the command's exit status (127 when it cannot be started).\n";
constexpr char prompt_text[] = "Press Enter to return to the menu ";
// Inside a chain (a request, or an item reached by another's exit code) the shell sets
// VURUDOZA_CHAIN=1: what comes after is the chain's next program, not the menu.
constexpr char chain_prompt_text[] = "Press Enter to go on ";

const char* prompt_for_here() {
  const char* chain = std::getenv("VURUDOZA_CHAIN");
  return chain && std::strcmp(chain, "1") == 0 ? chain_prompt_text : prompt_text;
}

// Set by Ctrl+C at the prompt: it ends the wait like Enter.
volatile sig_atomic_t interrupted = 0;

void on_interrupt(int) {
  interrupted = 1;
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);  // no SA_RESTART: the read at the prompt must end
}

// Runs argv (found along PATH, no shell in between) and waits for it. Returns its wait status,
// or -1 with *error set to the errno of the failed start.
int run_command(char** argv, int* error) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = errno;
    return -1;
  }
  // Ctrl+C and Ctrl+\ typed while the command runs are its business; we still prompt after.
  set_handler(SIGINT, SIG_IGN);
  set_handler(SIGQUIT, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    set_handler(SIGINT, SIG_DFL);
    set_handler(SIGQUIT, SIG_DFL);
    close(report[0]);
    execvp(argv[0], argv);
    // The exec failed: the parent learns why through the pipe, which a successful exec closes.
    int e = errno;
    write_all(report[1], &e, sizeof e);
    _exit(status_not_started);
  }
  int saved = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    *error = saved;
    return -1;
  }
  int e = 0;
  ssize_t got;
  do got = read(report[0], &e, sizeof e);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof e)) {
    *error = e;
    return -1;
  }
  return status;
}

// The terminal to prompt on: the controlling one even when standard input is redirected.
// -1 when there is none.
int open_terminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) return fd;
  return isatty(STDIN_FILENO) ? dup(STDIN_FILENO) : -1;
}

// Reads one byte at a time up to the first Enter, so keys typed after it stay queued for whoever
// reads next. Enter is a line feed in cooked mode and a carriage return where the command left
// the terminal raw, or where it was typed while the menu still had the terminal.
void wait_for_enter(int fd) {
  interrupted = 0;
  set_handler(SIGINT, on_interrupt);
  while (!interrupted) {
    pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || !(p.revents & POLLIN)) return;  // hang-up: nobody will press Enter
    char c = 0;
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) return;  // end of input (Ctrl+D on an empty line)
    if (c == '\n' || c == '\r') return;
  }
}

// Whether the terminal wraps at its right margin, as its terminfo entry says (am). A terminal
// the entry of TERM does not describe is taken not to, so nothing can be written over.
bool wraps_at_margin() {
  terminfo_entry entry;
  if (terminfo_load(&entry, std::getenv("TERM"), terminfo_env_now()) != terminfo_ok) return false;
  return terminfo_flag(entry, "am") == 1;
}

// Brings the cursor to the start of a line of its own, wherever the command left it, without
// asking the terminal (an answer would come in among the keys typed ahead, which must stay
// queued). A line's width of blanks ends at the right margin when the cursor was at the start of
// a line, and wraps onto the next line when it was not (after "hello", say); the carriage return
// then takes the cursor to the start of that line. Nothing the command wrote is overwritten but
// blanks, and a line already ended gets no empty line after it. Where the width is not known, or
// the terminal does not wrap, a line end does it, with an empty line when the output had ended
// its own.
void start_own_line(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || !wraps_at_margin()) {
    write_all(fd, "\r\n", 2);
    return;
  }
  std::string fill(ws.ws_col, ' ');
  fill += '\r';
  write_all(fd, fill.data(), fill.size());
}

// Ends the way the command ended: its exit code, or the same signal, so that the shell judges
// this program exactly as it would have judged the command.
int end_like(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the command's crash, not ours
  exit_by_signal(WTERMSIG(status));
}

}  // namespace

int main(int argc, char** argv) {
  // A lone --help or --version is no command anyone runs: answered like the other tools.
  if (int rc = tool_help_or_version(argc, argv, "vurudoza-pause", usage_text); rc >= 0) return rc;
  if (argc < 2) return tool_usage_error(usage_text);
  int error = 0;
  int status = run_command(argv + 1, &error);
  if (status < 0) {
    std::string line =
        std::string("vurudoza-pause: cannot run ") + argv[1] + ": " + std::strerror(error) + "\n";
    write_all(STDERR_FILENO, line.data(), line.size());
  }
  int fd = open_terminal();
  if (fd >= 0) {
    start_own_line(fd);
    const char* prompt = prompt_for_here();
    write_all(fd, prompt, std::strlen(prompt));
    wait_for_enter(fd);
    close(fd);
  }
  return status < 0 ? status_not_started : end_like(status);
}
