// Fatal exits: the terminal given back, the message, the exchange file removed.
#include "shell/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/write_all.h"
#include "shell/exchange_file.h"

void fatal_exit(const char* message) {
  fatal_exit2(message, "");
}

void fatal_exit2(const char* message, const char* more) {
  // The terminal goes back to how it was found before the message, so the message is readable;
  // the screen itself is left as it is.
  console_close();
  write_all(2, message, std::strlen(message));
  write_all(2, more, std::strlen(more));
  remove_exchange_file();
  std::fflush(stdout);
  _exit(1);
}
