// The POSIX file services where a file is not a file: FIFOs and terminals read without ever
// keeping a terminating signal waiting, created files private whatever the umask, and removal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "platform/exit_signal.h"
#include "process_run.h"

namespace {

class DosPosix : public testing::Test {
 protected:
  void SetUp() override {
    dos_use(nullptr);
    dir = make_temp_dir();
  }
  void TearDown() override { remove_tree(dir); }
  std::string dir;
};

void on_term(int sig) {
  record_exit_signal(sig);
}

// In a child: SIGTERM recorded as the shell records it (no SA_RESTART), then path opened and
// read to its end. Exits with the bytes read. The child closes its copy of writer, so the
// writer stays the test's alone.
pid_t read_in_child(const std::string& path, int writer) {
  return fork_call([path, writer] {
    close(writer);
    struct sigaction sa {};
    sa.sa_handler = on_term;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    int h = dos_open(path.c_str(), 0);
    if (h < 0) return 100;
    int total = 0;
    char buf[512];
    for (int n; (n = dos_read(h, buf, sizeof buf)) > 0;) total += n;
    return total;
  });
}

}  // namespace

// A FIFO whose writer stays and never writes, and a terminal nobody types on, keep a read
// waiting; SIGTERM must still end the process, at once (the bound only tells a hang).
TEST_F(DosPosix, WaitingReadEndsOnATerminatingSignal) {
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  int writer = open(fifo.c_str(), O_RDWR);  // a writer kept open, as a child could leave one
  ASSERT_GE(writer, 0);
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  for (const std::string& path : {fifo, std::string(ttyname(slave))}) {
    SCOPED_TRACE(path);
    pid_t pid = read_in_child(path, writer);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_sleeping(pid, 2000));
    kill(pid, SIGTERM);
    int status = wait_ended(pid, 1000);
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << "wait status " << status;
  }
  close(writer);
  close(master);
  close(slave);
}

// Waiting is not refusing: what a FIFO's writer sends arrives, whenever it comes, to the end.
TEST_F(DosPosix, FifoIsReadToItsEnd) {
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  pid_t pid = read_in_child(fifo, writer);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_sleeping(pid, 2000));
  ASSERT_EQ(7, write(writer, "1 A a\n", 7));
  usleep(20000);
  ASSERT_EQ(5, write(writer, "2 B b", 5));
  close(writer);
  int status = wait_ended(pid, 2000);
  EXPECT_TRUE(status != -1 && WIFEXITED(status)) << status;
  EXPECT_EQ(12, WEXITSTATUS(status));
}

TEST_F(DosPosix, HandleTellsAFileFromTheRest) {
  write_file(dir + "/file", "x");
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0600));
  ASSERT_EQ(0, mkdir((dir + "/dir").c_str(), 0700));
  ASSERT_EQ(0, symlink("file", (dir + "/link").c_str()));
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  const struct {
    std::string path;
    int is_file;
  } cases[] = {{dir + "/file", 1}, {dir + "/link", 1},  {dir + "/fifo", 0},
               {dir + "/dir", 0},  {ttyname(slave), 0}, {"/dev/null", 0}};
  for (const auto& c : cases) {
    int h = dos_open(c.path.c_str(), 0);
    ASSERT_GE(h, 0) << c.path;
    EXPECT_EQ(c.is_file, dos_is_file(h)) << c.path;
    dos_close(h);
  }
  close(master);
  close(slave);
}

// A terminal opened by name never becomes the controlling terminal of a process without one.
TEST_F(DosPosix, TerminalOpenedByNameIsNotTakenAsControllingTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  std::string name = ttyname(slave);
  pid_t pid = fork_call([name] {
    setsid();
    int h = dos_open(name.c_str(), 0);
    if (h < 0) return 2;
    return open("/dev/tty", O_RDONLY) < 0 ? 0 : 1;
  });
  int status = wait_ended(pid, 2000);
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(master);
  close(slave);
}

TEST_F(DosPosix, CreatedFilesArePrivateWhateverTheUmask) {
  for (mode_t mask : {0277, 0777, 022, 0, 077, 0177}) {
    SCOPED_TRACE(testing::Message() << std::oct << mask);
    mode_t old = umask(mask);
    std::string unique = dir + "/";
    int u = dos_create_unique(&unique);
    int c = dos_create((dir + "/plain").c_str());
    umask(old);
    ASSERT_GE(u, 0);
    ASSERT_GE(c, 0);
    for (int h : {u, c}) {
      struct stat st {};
      ASSERT_EQ(0, fstat(h, &st));
      EXPECT_EQ(0600u, st.st_mode & 07777);
      dos_close(h);
    }
    unlink(unique.c_str());
  }
}

TEST_F(DosPosix, RemoveTakesAFileOrAnEmptyDirectoryOnly) {
  write_file(dir + "/file", "x");
  ASSERT_EQ(0, mkdir((dir + "/empty").c_str(), 0700));
  ASSERT_EQ(0, mkdir((dir + "/full").c_str(), 0700));
  write_file(dir + "/full/kept", "x");
  EXPECT_EQ(0, dos_delete((dir + "/file").c_str()));
  EXPECT_EQ(0, dos_delete((dir + "/empty").c_str()));
  EXPECT_EQ(-1, dos_delete((dir + "/full").c_str()));
  EXPECT_EQ(-1, dos_delete((dir + "/missing").c_str()));
  EXPECT_EQ((std::vector<std::string>{"full"}), list_dir(dir));
  EXPECT_EQ("x", read_file(dir + "/full/kept"));
}
