// The write-until-done loops: the ordinary one, and the bounded one the ways out use.
#include "platform/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/exit_signal.h"

int write_all(int fd, const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    }
    // A signal recorded while part of it waits comes first: a terminal that takes no output
    // would otherwise keep it waiting for ever. What was begun is finished if the descriptor
    // still takes it: a sequence cut in two would read the bytes after it as its own.
    if (n > 0 && pending_exit_signal()) {
      if (p != bytes && write_all_bounded(fd, p, n, write_finish_ms) == 0) return 0;
      errno = EINTR;
      return -1;
    }
    if (w > 0) continue;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd = {fd, POLLOUT, 0};
      poll(&pfd, 1, 100);
      continue;
    }
    if (w < 0) return -1;
    errno = EIO;
    return -1;
  }
  return 0;
}

namespace {

long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

int write_all_bounded(int fd, const void* bytes, size_t n, int stall_ms) {
  int flags = fcntl(fd, F_GETFL);
  bool made_nonblocking = flags >= 0 && !(flags & O_NONBLOCK);
  if (made_nonblocking) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const char* p = static_cast<const char*>(bytes);
  long deadline = now_ms() + stall_ms;
  int rc = 0;
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      deadline = now_ms() + stall_ms;  // it moves: slow is not stalled
      continue;
    }
    int e = w == 0 ? EIO : errno;
    long left = deadline - now_ms();
    if (e != EINTR && e != EAGAIN && e != EWOULDBLOCK) {
      rc = -1;
      errno = e;
      break;
    }
    if (left <= 0) {
      rc = -1;
      errno = ETIMEDOUT;
      break;
    }
    pollfd pfd = {fd, POLLOUT, 0};
    poll(&pfd, 1, static_cast<int>(left));
  }
  int saved = errno;
  if (made_nonblocking) fcntl(fd, F_SETFL, flags);
  errno = saved;
  return rc;
}
