// The DOS services carried out with POSIX calls.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/dos.h"
#include "platform/exit_signal.h"

namespace {

int neg_errno() {
  return errno > 0 ? -errno : -1;
}

int posix_current_directory(std::string* out) {
  // getcwd has no fixed limit worth trusting: grow the buffer until the path fits.
  std::vector<char> buf(256);
  for (;;) {
    if (getcwd(buf.data(), buf.size())) {
      *out = buf.data();
      return 0;
    }
    if (errno != ERANGE) return neg_errno();
    buf.resize(buf.size() * 2);
  }
}

// POSIX is past DOS 2: unique names are always available.
int posix_major_version() {
  return 7;
}

// The umask may have taken the user's own read or write bit away (0277, 0777): a file the shell
// creates for its programs to write is theirs to read and write, and nobody else's.
void make_private(int fd) {
  fchmod(fd, 0600);
}

int posix_create_unique(std::string* dir) {
  // A dot first: the file stays out of the listings of the programs the shell runs there.
  std::string templ = *dir + ".vzXXXXXX";
  int fd = mkstemp(templ.data());
  if (fd < 0) return neg_errno();
  make_private(fd);
  dir->swap(templ);  // nothing allocated once the file exists: the caller is yet to hold it
  return fd;
}

int posix_create(const char* path) {
  int fd;
  do fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return neg_errno();
  make_private(fd);
  return fd;
}

// For dos_open_own: a link at the path was refused by the open itself; what was opened must be
// a plain file of the user's. Judged on the descriptor, so nothing can be swapped in between.
int refuse_unless_own(int fd) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) return fd;
  ::close(fd);
  return -EPERM;
}

int posix_open(const char* path, int mode) {
  int flags = (mode & 3) == 1 ? O_WRONLY : (mode & 3) == 2 ? O_RDWR : O_RDONLY;
  if (mode & dos_open_own) flags |= O_NOFOLLOW;
  int fd;
  // Non-blocking, so a FIFO put where a file belongs (an exchange file replaced by a child,
  // say) does not wait for a writer that never comes, nor a terminal for its carrier; with no
  // writer a FIFO then reads as empty. A terminal named as a file never becomes ours.
  do fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return neg_errno();
  if ((mode & dos_open_own) && (fd = refuse_unless_own(fd)) < 0) return fd;
  // Anything but a file stays non-blocking: its reads wait in posix_read, where a signal that
  // ends the process can always end the wait.
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  return fd;
}

// Waits until fd has bytes or its end, with every signal but the faults held back except
// inside the wait itself: a terminating signal is then acted on, never left recorded while the
// wait goes on. Returns 0, or -1 with errno set.
int wait_readable(int fd) {
  sigset_t all, was;
  fill_waitable_signals(&all);
  sigprocmask(SIG_BLOCK, &all, &was);
  int r = 0;
  if (!pending_exit_signal()) {
    pollfd p = {fd, POLLIN, 0};
    r = ppoll(&p, 1, nullptr, &was);
  }
  int saved = errno;
  sigprocmask(SIG_SETMASK, &was, nullptr);
  check_exit_signal();
  errno = saved;
  return r < 0 && errno != EINTR ? -1 : 0;
}

int posix_read(int handle, void* buffer, unsigned count) {
  for (;;) {
    ssize_t n = ::read(handle, buffer, count);
    // A file or FIFO that always has more never waits, so a terminating signal is looked for
    // after every read, not only when one is interrupted.
    if (n >= 0) check_exit_signal();
    if (n >= 0) return static_cast<int>(n);
    // A directory opened by name reads as an empty file, the way DOS would refuse to read it.
    if (errno == EISDIR) return 0;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (wait_readable(handle) != 0) return neg_errno();
      continue;
    }
    if (errno != EINTR) return neg_errno();
    // Interrupted: a signal that ends the process is acted on before the read is tried again.
    check_exit_signal();
  }
}

int posix_is_file(int handle) {
  struct stat st {};
  if (fstat(handle, &st) != 0) return neg_errno();
  return S_ISREG(st.st_mode) ? 1 : 0;
}

uint32_t posix_seek(int handle, uint32_t position) {
  off_t at = lseek(handle, static_cast<off_t>(position), SEEK_SET);
  return at < 0 ? 0 : static_cast<uint32_t>(at);
}

int posix_close(int handle) {
  return ::close(handle) < 0 ? neg_errno() : 0;
}

// unlink and rmdir only, so a signal handler may call it. An empty directory at the path goes
// too (a child may have put one where the exchange file was); rmdir leaves any other.
int posix_remove(const char* path) {
  if (::unlink(path) == 0) return 0;
  if (errno != EISDIR && errno != EPERM) return -1;
  return ::rmdir(path) < 0 ? -1 : 0;
}

// In UTC: its one use is the start picture's seed, which needs no zone, and reading the zone's
// rules cost every start a file and about 40 KiB of peak memory.
dos_time posix_time_of_day() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  long day = static_cast<long>(tv.tv_sec % 86400);
  if (day < 0) day += 86400;
  return {static_cast<int>(day / 3600), static_cast<int>(day / 60 % 60), static_cast<int>(day % 60),
          static_cast<int>(tv.tv_usec / 10000)};
}

int posix_find_first(const char* name) {
  struct stat st {};
  if (::stat(name, &st) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? 2 : 3;  // DOS: file not found, path not found
}

const char* posix_getenv(const char* name) {
  return ::getenv(name);
}

// A directory is held only to reach what is in it, which needs no right to read it.
#ifdef O_PATH
constexpr int hold_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int hold_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

int hold_directory(const char* path, int extra_flags) {
  int fd;
  do fd = ::open(path, hold_flags | extra_flags);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? neg_errno() : fd;
}

int posix_open_directory(const char* path) {
  return hold_directory(path, 0);
}

// Whether nobody but root and the user can change what name leads to in dir: dir is root's or
// the user's, and where others may write to it, it is sticky and the entry is root's or the
// user's, so that nobody else may rename or replace it.
bool step_is_own(const struct stat& dir, const struct stat& entry, uid_t user) {
  auto ours = [user](uid_t owner) { return owner == 0 || owner == user; };
  if (!ours(dir.st_uid)) return false;
  if (!(dir.st_mode & (S_IWGRP | S_IWOTH))) return true;
  return (dir.st_mode & S_ISVTX) && ours(entry.st_uid);
}

// Walks the path a directory at a time from the root, each step opened without following a
// link and judged on its descriptor, so that nothing can be swapped in between.
int posix_open_own_directory(const char* path) {
  if (path[0] != '/') return -EINVAL;
  int fd = hold_directory("/", 0);
  if (fd < 0) return fd;
  struct stat at {};
  if (fstat(fd, &at) != 0) {
    int e = neg_errno();
    ::close(fd);
    return e;
  }
  uid_t user = geteuid();
  for (const char* p = path; *p;) {
    while (*p == '/') ++p;
    const char* end = p;
    while (*end && *end != '/') ++end;
    std::string name(p, end);
    p = end;
    if (name.empty() || name == ".") continue;
    int next = -EACCES;
    struct stat st {};
    if (name != "..") {
      do next = ::openat(fd, name.c_str(), hold_flags | O_NOFOLLOW);
      while (next < 0 && errno == EINTR);
      if (next < 0) next = neg_errno();
    }
    if (next >= 0 &&
        (fstat(next, &st) != 0 || !S_ISDIR(st.st_mode) || !step_is_own(at, st, user))) {
      ::close(next);
      next = -EACCES;
    }
    ::close(fd);
    if (next < 0) return next;
    fd = next;
    at = st;
  }
  return fd;
}

// unlinkat only, so a signal handler may call it; an empty directory goes too, as for remove.
int posix_remove_in(int dir, const char* name) {
  if (::unlinkat(dir, name, 0) == 0) return 0;
  if (errno != EISDIR && errno != EPERM) return -1;
  return ::unlinkat(dir, name, AT_REMOVEDIR) < 0 ? -1 : 0;
}

int posix_create_unique_directory(std::string* dir) {
  std::string templ = *dir + "vurudoza-XXXXXX";
  // mkdtemp asks for 0700 less the umask: with 077 that is 0700 whatever the umask was.
  mode_t old = umask(077);
  char* made = mkdtemp(templ.data());
  int saved = errno;
  umask(old);
  if (!made) return saved > 0 ? -saved : -1;
  int fd = hold_directory(templ.c_str(), O_NOFOLLOW);
  if (fd < 0) {
    ::rmdir(templ.c_str());
    return fd;
  }
  dir->swap(templ);  // nothing allocated once the directory exists: the caller is yet to hold it
  return fd;
}

int posix_is_private_directory(int handle) {
  struct stat st {};
  if (fstat(handle, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 ? 1 : 0;
}

void* posix_allocate(size_t size) {
  return std::malloc(size);
}

void posix_release(void* block) {
  std::free(block);
}

const dos_ops* active = nullptr;

}  // namespace

const dos_ops posix_dos_ops = {
    .current_directory = posix_current_directory,
    .major_version = posix_major_version,
    .create_unique = posix_create_unique,
    .create = posix_create,
    .open = posix_open,
    .read = posix_read,
    .seek = posix_seek,
    .close = posix_close,
    .remove = posix_remove,
    .time_of_day = posix_time_of_day,
    .find_first = posix_find_first,
    .getenv = posix_getenv,
    .is_file = posix_is_file,
    .open_directory = posix_open_directory,
    .open_own_directory = posix_open_own_directory,
    .remove_in = posix_remove_in,
    .create_unique_directory = posix_create_unique_directory,
    .is_private_directory = posix_is_private_directory,
    .allocate = posix_allocate,
    .release = posix_release,
};

void dos_use(const dos_ops* ops) {
  active = ops;
}

const dos_ops& dos() {
  return active ? *active : posix_dos_ops;
}
