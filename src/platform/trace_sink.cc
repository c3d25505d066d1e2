// The trace's file or the system log: opened once, one write a line.
#include "platform/trace_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/write_all.h"

namespace {

// The local time to the millisecond: "2027-01-03 15:22:06.123 ".
std::string time_prefix() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[40];
  size_t n = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03ld ", now.tv_nsec / 1000000);
  return text;
}

void fail(trace_sink* sink, int error) {
  if (sink->fd >= 0) close(sink->fd);
  sink->fd = -1;
  sink->syslog = false;
  sink->error = error;
}

}  // namespace

int trace_sink_open(trace_sink* sink, const char* where) {
  trace_sink_close(sink);
  sink->path = where;
  if (sink->path == trace_to_syslog) {
    openlog("vurudoza", LOG_PID, LOG_USER);
    sink->syslog = true;
    return 1;
  }
  // Non-blocking so that a FIFO nobody reads cannot hold the shell up; it is refused below.
  int fd = open(
      where, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    fail(sink, errno == ENXIO ? EINVAL : errno);  // ENXIO: a FIFO nobody reads
    return 0;
  }
  struct stat st {};
  int error = fstat(fd, &st) != 0      ? errno
              : !S_ISREG(st.st_mode)   ? EINVAL
              : st.st_uid != geteuid() ? EPERM
                                       : 0;
  if (error == 0 && fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0) error = errno;
  if (error) {
    close(fd);
    fail(sink, error);
    return 0;
  }
  sink->fd = fd;
  return 1;
}

void trace_sink_write(trace_sink* sink, const std::string& line) {
  if (sink->syslog) {
    syslog(LOG_INFO, "%s", line.c_str());
    return;
  }
  if (sink->fd < 0) return;
  std::string text = time_prefix() + line + "\n";
  if (write_all(sink->fd, text.data(), text.size()) != 0) fail(sink, errno);
}

void trace_sink_close(trace_sink* sink) {
  if (sink->fd >= 0) close(sink->fd);
  if (sink->syslog) closelog();
  *sink = trace_sink{};
}

std::string trace_sink_failure(const trace_sink& sink) {
  if (!sink.error) return "";
  // The reason first: a long path is what a narrow line cuts.
  std::string why = sink.error == ELOOP    ? "a symbolic link"
                    : sink.error == EPERM  ? "another account's file"
                    : sink.error == EINVAL ? "not a plain file"
                                           : std::strerror(sink.error);
  return "Trace off: " + why + ": " + sink.path;
}
