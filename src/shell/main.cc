// vurudoza: a full-screen menu shell for the terminal.
#include "shell/main_loop.h"

int main(int argc, char** argv) {
  return shell_main(argc, argv);
}
