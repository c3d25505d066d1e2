// A badly behaved child: leaves the terminal the way a crashed full-screen program would.
//
//   mode_leaver WHAT... [-e...]
//
// WHAT is any of: raw (no echo, no line editing, no signals), alt (in the alternate screen,
// with text drawn there), hidden (cursor hidden), nonblock (standard input non-blocking),
// pgrp (its own process group made the terminal's foreground, as a job-control shell does),
// zombie (the foreground given to a group of zombies: see leave_zombie_foreground), live (the
// foreground given to a group of its own that outlives it: see leave_live_foreground), mouse
// (drag and motion reporting on, in the UTF-8 and urxvt encodings), read (then reads a line
// itself, and appends "mode_leaver: read=LINE" or "mode_leaver: no line" to VZ_CHILD_LOG).
// Words that are none of these (the shell's -e word) are passed over. When VZ_CHILD_LOG names
// a file, appends "mode_leaver WHAT..." to it first. Exits 0 at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// A grandchild makes its own group the terminal's foreground and ends; its parent, a keeper
// that outlives this child, never reaps it. The group then still answers kill(-pgid, 0), but
// nobody in it is alive. The keeper ends once the shell has (within 30 s at most).
void leave_zombie_foreground() {
  pid_t shell = getppid();
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_t keeper = fork();
  if (keeper == 0) {
    close(ready[0]);
    pid_t leader = fork();
    if (leader == 0) {
      signal(SIGTTOU, SIG_IGN);
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpgrp());
      _exit(0);
    }
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOWAIT);  // ended, not reaped
    close(ready[1]);
    for (int i = 0; i < 3000 && kill(shell, 0) == 0; ++i) usleep(10000);
    _exit(0);
  }
  close(ready[1]);
  // The end of the pipe comes once the leader has ended and the keeper knows it.
  char byte = 0;
  while (read(ready[0], &byte, 1) > 0) {
  }
  close(ready[0]);
}

// A grandchild makes its own group the terminal's foreground and reads a line from it, which it
// appends to VZ_CHILD_LOG as "live: read=LINE" (or "live: no line" when the read fails); this
// child ends as soon as the grandchild holds the terminal. The grandchild gives up after 30 s.
void leave_live_foreground() {
  int ready[2];
  if (pipe(ready) != 0) return;
  if (fork() == 0) {
    close(ready[0]);
    signal(SIGTTOU, SIG_IGN);
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    close(ready[1]);
    alarm(30);
    std::string line;
    bool got = static_cast<bool>(std::getline(std::cin, line));
    if (const char* log = std::getenv("VZ_CHILD_LOG"))
      std::ofstream(log, std::ios::app) << (got ? "live: read=" + line : "live: no line") << '\n';
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  while (read(ready[0], &byte, 1) > 0) {
  }
  close(ready[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* log = std::getenv("VZ_CHILD_LOG")) {
    std::string line = "mode_leaver";
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    std::ofstream(log, std::ios::app) << line << '\n';
  }
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "raw") == 0) {
      termios tio{};
      tcgetattr(STDIN_FILENO, &tio);
      cfmakeraw(&tio);
      tcsetattr(STDIN_FILENO, TCSANOW, &tio);
    } else if (std::strcmp(argv[i], "alt") == 0) {
      out += "\x1b[?1049h\x1b[H\x1b[2JALT-SCREEN-TEXT";
    } else if (std::strcmp(argv[i], "mouse") == 0) {
      out += "\x1b[?1002h\x1b[?1003h\x1b[?1005h\x1b[?1015h";
    } else if (std::strcmp(argv[i], "hidden") == 0) {
      out += "\x1b[?25l";
    } else if (std::strcmp(argv[i], "pgrp") == 0) {
      signal(SIGTTOU, SIG_IGN);
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpgrp());
    } else if (std::strcmp(argv[i], "zombie") == 0) {
      leave_zombie_foreground();
    } else if (std::strcmp(argv[i], "live") == 0) {
      leave_live_foreground();
    } else if (std::strcmp(argv[i], "nonblock") == 0) {
      fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    } else if (std::strcmp(argv[i], "read") == 0) {
      std::string line;
      bool got = static_cast<bool>(std::getline(std::cin, line));
      if (const char* log = std::getenv("VZ_CHILD_LOG"))
        std::ofstream(log, std::ios::app)
            << (got ? "mode_leaver: read=" + line : "mode_leaver: no line") << '\n';
    }
  }
  if (!out.empty() && write(STDOUT_FILENO, out.data(), out.size()) < 0) return 1;
  return 0;
}
