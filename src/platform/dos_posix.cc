// The DOS services carried out with POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/dos.h"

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

int posix_create_unique(std::string* dir) {
  std::string templ = *dir + "vzXXXXXX";
  int fd = mkstemp(templ.data());  // mode 0600
  if (fd < 0) return neg_errno();
  *dir = templ;
  return fd;
}

int posix_create(const char* path) {
  int fd;
  do fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? neg_errno() : fd;
}

int posix_open(const char* path, int mode) {
  int flags = (mode & 3) == 1 ? O_WRONLY : (mode & 3) == 2 ? O_RDWR : O_RDONLY;
  int fd;
  // Non-blocking for the open alone: a FIFO put where a file belongs (an exchange file
  // replaced by a child, say) would otherwise wait for a writer that never comes. With no
  // writer it then reads as empty; reads wait as usual once it is open.
  do fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return neg_errno();
  int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

int posix_read(int handle, void* buffer, unsigned count) {
  ssize_t n;
  do n = ::read(handle, buffer, count);
  while (n < 0 && errno == EINTR);
  // A directory opened by name reads as an empty file, the way DOS would refuse to read it.
  if (n < 0 && errno == EISDIR) return 0;
  return n < 0 ? neg_errno() : static_cast<int>(n);
}

int posix_write(int handle, const void* buffer, unsigned count) {
  const char* p = static_cast<const char*>(buffer);
  unsigned done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done ? static_cast<int>(done) : neg_errno();
    if (n == 0) break;
    done += static_cast<unsigned>(n);
  }
  return static_cast<int>(done);
}

uint32_t posix_seek(int handle, uint32_t position) {
  off_t at = lseek(handle, static_cast<off_t>(position), SEEK_SET);
  return at < 0 ? 0 : static_cast<uint32_t>(at);
}

int posix_close(int handle) {
  return ::close(handle) < 0 ? neg_errno() : 0;
}

int posix_remove(const char* path) {
  return ::unlink(path) < 0 ? -1 : 0;
}

dos_time posix_time_of_day() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 10000)};
}

int posix_find_first(const char* name) {
  struct stat st {};
  if (::stat(name, &st) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? 2 : 3;  // DOS: file not found, path not found
}

const char* posix_getenv(const char* name) {
  return ::getenv(name);
}

const dos_ops* active = nullptr;

}  // namespace

const dos_ops posix_dos_ops = {posix_current_directory,
                               posix_major_version,
                               posix_create_unique,
                               posix_create,
                               posix_open,
                               posix_read,
                               posix_write,
                               posix_seek,
                               posix_close,
                               posix_remove,
                               posix_time_of_day,
                               posix_find_first,
                               posix_getenv};

void dos_use(const dos_ops* ops) {
  active = ops;
}

const dos_ops& dos() {
  return active ? *active : posix_dos_ops;
}
