// Writing every byte when an ending signal comes part-way through a long write.
#include "platform/write_all.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/exit_signal.h"
#include "process_run.h"

namespace {

void on_term(int sig) {
  record_exit_signal(sig);
}

// In a child: SIGTERM recorded as the shell records it, then bytes written to fd. Exits with
// 0 when write_all said every byte went out, 1 when it gave up with EINTR, 2 otherwise.
pid_t write_in_child(int fd, int other_end, size_t bytes) {
  return fork_call([=] {
    close(other_end);
    struct sigaction sa {};
    sa.sa_handler = on_term;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    std::string text(bytes, 'x');
    int rc = write_all(fd, text.data(), text.size());
    return rc == 0 ? 0 : errno == EINTR ? 1 : 2;
  });
}

// Everything the pipe brings until its writer closes it.
size_t read_to_end(int fd) {
  size_t total = 0;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

}  // namespace

// A write cut by the signal after some of it went out is finished where the reader still takes
// it, so no escape sequence is left half-sent; one the reader never takes ends the write in
// time, the signal acted on.
TEST(WriteAll, AWriteCutByAnEndingSignalIsFinishedWhileTheReaderTakesIt) {
  constexpr size_t bytes = 1 << 20;  // far more than a pipe holds
  for (bool reader_takes : {true, false}) {
    SCOPED_TRACE(reader_takes ? "reader takes the rest" : "reader stalled");
    int p[2];
    ASSERT_EQ(0, pipe(p));
    pid_t pid = write_in_child(p[1], p[0], bytes);
    ASSERT_GT(pid, 0);
    close(p[1]);
    char first[4096];
    ASSERT_GT(read(p[0], first, sizeof first), 0);  // the write has begun
    ASSERT_TRUE(wait_sleeping(pid, 5000)) << "the writer never blocked on the full pipe";
    kill(pid, SIGTERM);
    if (reader_takes) {
      size_t got = read_to_end(p[0]);
      int status = wait_ended(pid, 5000);
      EXPECT_EQ(bytes - sizeof first, got) << "the rest of the write was dropped";
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(0, WEXITSTATUS(status));
    } else {
      int status = wait_ended(pid, 5000);
      ASSERT_TRUE(WIFEXITED(status)) << "a reader that takes nothing kept the writer waiting";
      EXPECT_EQ(1, WEXITSTATUS(status));
    }
    close(p[0]);
  }
}
