// Sends its parent a signal as the first thing it does, then ends: "signal_parent N". The
// shell's wait for it is then as short as a wait can be, and the signal is most likely still
// pending when the child is reaped.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  kill(getppid(), argc > 1 ? std::atoi(argv[1]) : SIGINT);
  return 0;
}
