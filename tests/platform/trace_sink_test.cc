// The trace's file: appended to and made private, never anything but a plain file of the
// user's own reached without a link, and a write that fails told once, then nothing more.
#include "platform/trace_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "process_run.h"

namespace {

// Every test works in a temporary directory of its own, so the names it uses, such as trace or
// link, never meet those of another test.
struct TraceSink : testing::Test {
  std::string dir;
  void SetUp() override { dir = make_temp_dir(); }
  void TearDown() override { remove_tree(dir); }
};

TEST_F(TraceSink, AppendsALineAWriteWithTheTime) {
  std::string path = dir + "/trace";
  write_file(path, "kept\n");
  trace_sink sink;
  ASSERT_EQ(1, trace_sink_open(&sink, path.c_str()));
  trace_sink_write(&sink, "first");
  trace_sink_write(&sink, "second");
  trace_sink_close(&sink);
  std::string text = read_file(path);
  // Fatal on purpose: the match proves that the five bytes cut off below are there, and that
  // opening did not truncate the file.
  ASSERT_EQ(0u, text.find("kept\n")) << text;
  std::string rest = text.substr(5);
  // "2027-01-03 15:22:06.123 first\n"
  ASSERT_EQ(2 * 24 + 13u, rest.size()) << rest;
  // A stamp is 23 characters and a space, so the first text fills 24 to 29, the second stamp
  // starts at 30 and its text at 54; 24 + 6 + 24 + 7 gives the 61 bytes.
  EXPECT_EQ("first\n", rest.substr(24, 6));
  EXPECT_EQ("second\n", rest.substr(30 + 24));
  EXPECT_EQ('-', rest[4]);
  EXPECT_EQ('.', rest[19]);
  EXPECT_EQ("", trace_sink_failure(sink));
}

TEST_F(TraceSink, SyslogIsNoFileName) {
  char* was = getcwd(nullptr, 0);
  ASSERT_NE(nullptr, was);
  // A sink that took the word for a relative path would make its file here, where the last check
  // looks.
  ASSERT_EQ(0, chdir(dir.c_str()));
  trace_sink sink;
  int rc = trace_sink_open(&sink, trace_to_syslog);
  // Going back comes before the check of rc, because a failed ASSERT leaves the test at once and
  // the process would stay in a directory that TearDown removes.
  EXPECT_EQ(0, chdir(was));
  std::free(was);
  ASSERT_EQ(1, rc);
  EXPECT_EQ(1, trace_sink_on(&sink));
  EXPECT_EQ(-1, sink.fd);
  trace_sink_close(&sink);
  EXPECT_EQ(0, trace_sink_on(&sink));
  EXPECT_NE(0, access((dir + "/syslog").c_str(), F_OK)) << "a file was made";
}

TEST_F(TraceSink, AMissingFileIsMadeForTheUserAlone) {
  std::string path = dir + "/new";
  // With nothing masked, the 0600 below can only come from the sink; a umask of 077 would turn
  // even 0666 into it.
  mode_t old = umask(0);
  trace_sink sink;
  int rc = trace_sink_open(&sink, path.c_str());
  umask(old);
  ASSERT_EQ(1, rc);
  trace_sink_close(&sink);
  struct stat st {};
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(TraceSink, OnlyAPlainFileOfTheUsersOwnWithoutALink) {
  write_file(dir + "/target", "");
  ASSERT_EQ(0, symlink((dir + "/target").c_str(), (dir + "/link").c_str()));
  // The fifo has no reader, so a plain blocking open for writing would hang here instead of
  // failing.
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0600));
  write_file(dir + "/foreign", "");
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, chown((dir + "/foreign").c_str(), 65534, 65534));
  }
  // The empty name gives dir with a slash after it, the directory itself.
  const struct {
    const char* name;
    const char* told;  // after "Trace off: "
  } cases[] = {
      {"link", "a symbolic link"},
      {"fifo", "not a plain file"},
      {"", "Is a directory"},
      {"no/such/dir", "No such file or directory"},
      {"foreign", root ? "another account's file" : "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/" + c.name;
    trace_sink sink;
    EXPECT_EQ(0, trace_sink_open(&sink, path.c_str()));
    EXPECT_EQ(0, trace_sink_on(&sink));
    EXPECT_EQ("Trace off: " + std::string(c.told) + ": " + path, trace_sink_failure(sink));
    trace_sink_write(&sink, "nothing");  // goes nowhere
    trace_sink_close(&sink);
  }
  EXPECT_EQ("", read_file(dir + "/target")) << "written through the link";
  EXPECT_EQ("", read_file(dir + "/foreign"));
}

TEST_F(TraceSink, AWriteThatFailsEndsTheTrace) {
  std::string path = dir + "/trace";
  trace_sink sink;
  ASSERT_EQ(1, trace_sink_open(&sink, path.c_str()));
  // The descriptor swapped for one that takes no writes, as a full disk would refuse them.
  int read_only = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  // dup2 keeps the descriptor's number, so the sink notices nothing until its write fails with
  // EBADF.
  ASSERT_EQ(sink.fd, dup2(read_only, sink.fd));
  close(read_only);
  trace_sink_write(&sink, "refused");
  EXPECT_EQ(0, trace_sink_on(&sink));
  EXPECT_EQ("Trace off: Bad file descriptor: " + path, trace_sink_failure(sink));
  trace_sink_write(&sink, "never tried");
  trace_sink_close(&sink);
  EXPECT_EQ("", read_file(path));
}

}  // namespace
