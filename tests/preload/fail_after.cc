// Preloaded into the shell by the out-of-memory tests: one allocation fails, the one numbered
// VZ_FAIL_NTH (1: the first) after an event named by VZ_FAIL_AFTER:
//   raw       the terminal's settings changed to raw (ICANON off)
//   mkstemp   a file made by mkstemp
//   mkdtemp   a directory made by mkdtemp
//   getpwuid  the account lookup begun
//   late-getpwuid  the account lookup begun once the terminal is raw or a file or directory is
//             made
// When it has failed one, "failed" is written to the file VZ_FAIL_LOG, so the test knows when
// the count has gone past the last allocation that follows the event.
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(size_t size);

namespace {

long countdown = 0;  // armed when above 0: the allocation that brings it to 0 fails
bool armed_once = false;
bool made_anything = false;  // raw, mkstemp or mkdtemp has happened

bool is_event(const char* name) {
  const char* after = std::getenv("VZ_FAIL_AFTER");
  return after && std::strcmp(after, name) == 0;
}

void arm(const char* event) {
  if (std::strcmp(event, "getpwuid") != 0) made_anything = true;
  if (armed_once || !is_event(event)) return;
  armed_once = true;
  const char* nth = std::getenv("VZ_FAIL_NTH");
  countdown = nth ? std::atol(nth) : 1;
}

void note_failed() {
  const char* log = std::getenv("VZ_FAIL_LOG");
  if (!log) return;
  int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t w = write(fd, "failed", 6);
  (void)w;
  close(fd);
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void* malloc(size_t size) {
  if (countdown > 0 && --countdown == 0) {
    note_failed();
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

extern "C" int tcsetattr(int fd, int when, const termios* t) {
  static auto next = real<int (*)(int, int, const termios*)>("tcsetattr");
  int rc = next(fd, when, t);
  if (rc == 0 && !(t->c_lflag & ICANON)) arm("raw");
  return rc;
}

extern "C" int mkstemp(char* templ) {
  static auto next = real<int (*)(char*)>("mkstemp");
  int fd = next(templ);
  if (fd >= 0) arm("mkstemp");
  return fd;
}

extern "C" char* mkdtemp(char* templ) {
  static auto next = real<char* (*)(char*)>("mkdtemp");
  char* made = next(templ);
  if (made) arm("mkdtemp");
  return made;
}

extern "C" passwd* getpwuid(uid_t uid) {
  static auto next = real<passwd* (*)(uid_t)>("getpwuid");
  arm("getpwuid");
  if (made_anything) arm("late-getpwuid");
  return next(uid);
}
