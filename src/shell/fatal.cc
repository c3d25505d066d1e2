// Fatal exits, running out of memory included.
#include "shell/fatal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "platform/exit_signal.h"
#include "platform/write_all.h"
#include "shell/exchange_file.h"

namespace {

constexpr char no_memory[] = "not enough memory";
constexpr char no_memory_line[] = "not enough memory\n";
// Bounded, like every way out: a terminal that takes no output must not keep the shell.
constexpr int fatal_write_ms = 1000;

// Set aside at the start and given back when memory runs out: giving the terminal back builds
// a few short strings of its own. Mapped, not allocated, so that it takes no page of memory
// until it is given back, only room in the address space, which is what runs out.
constexpr size_t reserve_size = 64 * 1024;
void* reserve = nullptr;
bool out_of_memory = false;

void on_out_of_memory() {
  if (!out_of_memory) {
    out_of_memory = true;
    munmap(reserve, reserve_size);
    reserve = nullptr;
    fatal_exit(no_memory);
  }
  // The way out itself ran out: end the way a crash does, which allocates nothing.
  restore_and_clean_now();
  write_all_bounded(2, no_memory_line, std::strlen(no_memory_line), fatal_write_ms);
  _exit(1);
}

}  // namespace

void install_out_of_memory_handler() {
  std::set_new_handler(on_out_of_memory);
  if (!reserve) {
    void* p = mmap(nullptr, reserve_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) fatal_exit(no_memory);
    reserve = p;
  }
}

void fatal_exit(const char* message) {
  fatal_exit2(message, "");
}

void fatal_exit2(const char* message, const char* more) {
  // The terminal goes back to how it was found before the message, so the message is readable;
  // the screen itself is left as it is.
  console_close();
  write_all_bounded(2, message, std::strlen(message), fatal_write_ms);
  write_all_bounded(2, more, std::strlen(more), fatal_write_ms);
  // A message ends its line, so that what comes next (a shell's prompt) starts a line of its own.
  const char* last = *more ? more : message;
  size_t length = std::strlen(last);
  if (length == 0 || last[length - 1] != '\n') write_all_bounded(2, "\n", 1, fatal_write_ms);
  remove_exchange_file();
  std::fflush(stdout);
  _exit(1);
}
