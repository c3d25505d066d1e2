// Starts a program with signals blocked, as a parent that blocks them leaves its children:
// "signals_blocked N[,N...] PROGRAM [ARGS...]". Exits 126 if it cannot.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 126;
  sigset_t set;
  sigemptyset(&set);
  for (char* p = argv[1]; *p;) {
    sigaddset(&set, static_cast<int>(std::strtol(p, &p, 10)));
    if (*p == ',') ++p;
  }
  sigprocmask(SIG_BLOCK, &set, nullptr);
  execv(argv[2], argv + 2);
  return 127;
}
