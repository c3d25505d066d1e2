// The POSIX file services where a file is not a file: FIFOs and terminals read without ever
// keeping a terminating signal waiting, created files private whatever the umask, and removal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
    std::string made = dir + "/";
    int d = dos_create_unique_directory(&made);
    umask(old);
    ASSERT_GE(u, 0);
    ASSERT_GE(c, 0);
    ASSERT_GE(d, 0);
    for (int h : {u, c}) {
      struct stat st {};
      ASSERT_EQ(0, fstat(h, &st));
      EXPECT_EQ(0600u, st.st_mode & 07777);
      dos_close(h);
    }
    // The name begins with a dot, so the file stays out of the listings programs make there.
    EXPECT_EQ(dir + "/.vz", unique.substr(0, dir.size() + 4));
    struct stat st {};
    ASSERT_EQ(0, stat(made.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 07777);
    EXPECT_EQ(1, dos_is_private_directory(d));
    dos_close(d);
    unlink(unique.c_str());
    rmdir(made.c_str());
  }
}

// The exchange file is read only when it is a plain file of the user's, never through a link:
// whoever could put anything else there would choose the next command the shell runs.
TEST_F(DosPosix, OpenOwnTakesOnlyAPlainFileOfTheUsersOwn) {
  write_file(dir + "/file", "x");
  write_file(dir + "/theirs", "x");
  ASSERT_EQ(0, symlink("file", (dir + "/link").c_str()));
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0600));
  ASSERT_EQ(0, mkdir((dir + "/dir").c_str(), 0700));
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, chown((dir + "/theirs").c_str(), 65534, 65534));
  }
  const struct {
    const char* name;
    int opened;  // by dos_open_own; a plain open takes all but the missing one
  } cases[] = {{"file", 1}, {"link", 0}, {"theirs", root ? 0 : 1}, {"fifo", 0}, {"dir", 0}};
  for (const auto& c : cases) {
    std::string path = dir + "/" + c.name;
    int h = dos_open(path.c_str(), dos_open_own);
    EXPECT_EQ(c.opened, h >= 0 ? 1 : 0) << c.name;
    if (h >= 0) dos_close(h);
    h = dos_open(path.c_str(), 0);
    EXPECT_GE(h, 0) << c.name;
    if (h >= 0) dos_close(h);
  }
  EXPECT_LT(dos_open((dir + "/missing").c_str(), dos_open_own), 0);
}

TEST_F(DosPosix, PrivateDirectoryIsTheUsersAndClosedToEveryoneElse) {
  static const struct {
    mode_t mode;
    bool theirs;
    int is_private;
  } cases[] = {{0700, false, 1}, {0500, false, 1},  {0750, false, 0}, {0701, false, 0},
               {0711, false, 0}, {01777, false, 0}, {0700, true, 0}};
  std::string d = dir + "/d";
  ASSERT_EQ(0, mkdir(d.c_str(), 0700));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.theirs ? " theirs" : ""));
    if (c.theirs && geteuid() != 0) continue;
    ASSERT_EQ(0, chmod(d.c_str(), c.mode));
    ASSERT_EQ(0, chown(d.c_str(), c.theirs ? 65534 : geteuid(), getegid()));
    int h = dos_open_directory(d.c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(c.is_private, dos_is_private_directory(h));
    dos_close(h);
  }
  write_file(dir + "/file", "");
  EXPECT_LT(dos_open_directory((dir + "/file").c_str()), 0) << "not a directory";
}

// A directory is held as the user's own only where its path is: no link on it (the user's own
// neither), and no step that another account, or anyone in a directory others may write that is
// not sticky, could rename or replace. The test's directory sits in /tmp, sticky and root's.
TEST_F(DosPosix, OwnDirectoryIsReachedOnlyByAPathNobodyElseCanChange) {
  std::string world = dir + "/world", theirs = dir + "/theirs", target = dir + "/target";
  ASSERT_EQ(0, mkdir(world.c_str(), 0700));
  ASSERT_EQ(0, mkdir(theirs.c_str(), 0755));
  ASSERT_EQ(0, mkdir(target.c_str(), 0700));
  ASSERT_EQ(0, mkdir((world + "/mine").c_str(), 0700));
  ASSERT_EQ(0, mkdir((theirs + "/mine").c_str(), 0700));
  ASSERT_EQ(0, symlink(target.c_str(), (world + "/link").c_str()));
  ASSERT_EQ(0, symlink(target.c_str(), (world + "/their-link").c_str()));
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, lchown((world + "/their-link").c_str(), 65534, 65534));
    ASSERT_EQ(0, chown(theirs.c_str(), 65534, 65534));
  }
  static const struct {
    const char* what;
    mode_t world_mode;
    const char* path;  // below dir
    bool taken;
    bool needs_root;
  } cases[] = {
      {"the user's directory", 0700, "/target", true, false},
      {"the same, spelt with dots and doubled slashes", 0700, "//target/./", true, false},
      {"below a sticky directory others may write", 01777, "/world/mine", true, false},
      {"below one others may write, not sticky", 0777, "/world/mine", false, false},
      {"below one its group may write, not sticky", 0770, "/world/mine", false, false},
      {"through the user's own link", 0700, "/world/link", false, false},
      {"through a link below it", 0700, "/world/link/", false, false},
      {"through another account's link in a sticky directory", 01777, "/world/their-link", false,
       true},
      {"below another account's directory", 0700, "/theirs/mine", false, true},
      {"by a way back up", 0700, "/world/../target", false, false},
      {"a file", 0700, "/world/file", false, false},
  };
  write_file(world + "/file", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !root) continue;
    ASSERT_EQ(0, chmod(world.c_str(), c.world_mode));
    int h = dos_open_own_directory((dir + c.path).c_str());
    EXPECT_EQ(c.taken, h >= 0) << h;
    if (h >= 0) dos_close(h);
  }
  EXPECT_LT(dos_open_own_directory("target"), 0) << "a relative path";
}

// A directory held by its handle is reached wherever it has been moved since.
TEST_F(DosPosix, RemoveInReachesTheHeldDirectoryWhereverItMoved) {
  ASSERT_EQ(0, mkdir((dir + "/here").c_str(), 0700));
  write_file(dir + "/here/file", "x");
  ASSERT_EQ(0, mkdir((dir + "/here/empty").c_str(), 0700));
  ASSERT_EQ(0, mkdir((dir + "/here/full").c_str(), 0700));
  write_file(dir + "/here/full/kept", "x");
  int h = dos_open_directory((dir + "/here").c_str());
  ASSERT_GE(h, 0);
  ASSERT_EQ(0, rename((dir + "/here").c_str(), (dir + "/moved").c_str()));
  ASSERT_EQ(0, mkdir((dir + "/here").c_str(), 0700));
  write_file(dir + "/here/file", "another");  // what now stands at the old path stays
  EXPECT_EQ(0, dos_remove_in(h, "file"));
  EXPECT_EQ(0, dos_remove_in(h, "empty"));
  EXPECT_EQ(-1, dos_remove_in(h, "full"));
  EXPECT_EQ(-1, dos_remove_in(h, "missing"));
  dos_close(h);
  EXPECT_EQ((std::vector<std::string>{"full"}), list_dir(dir + "/moved"));
  EXPECT_EQ("another", read_file(dir + "/here/file"));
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

// The time of day is the clock's in UTC, whatever zone the environment names: no zone file is
// read for it.
TEST_F(DosPosix, TimeOfDayIsUtcInAnyZone) {
  process_result r = run_in_child([] {
    setenv("TZ", "XYZ-5:30", 1);
    for (int tries = 0; tries < 3; ++tries) {
      timeval before{}, after{};
      gettimeofday(&before, nullptr);
      dos_time t = dos_time_of_day();
      gettimeofday(&after, nullptr);
      if (after.tv_sec != before.tv_sec) continue;  // a second passed between the readings
      long day = static_cast<long>(before.tv_sec % 86400);
      std::printf("%d", t.hour == day / 3600 && t.minute == day / 60 % 60 && t.second == day % 60 &&
                            t.hundredths >= 0 && t.hundredths < 100);
      return;
    }
  });
  EXPECT_EQ("1", r.out);
}
