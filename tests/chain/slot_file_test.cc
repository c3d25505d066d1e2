// The slot file reader, the header coding and the vurudoza-slot tool.
#include "chain/slot_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chain/slot_format.h"
#include "process_run.h"
#include "shell/shell_state.h"
#include "test_dos.h"

namespace {

struct slot_spec {
  int n;
  uint32_t offset;
  uint16_t length;
};

// A header with these slots, padded with '.' to size bytes; slot data is filled by the caller.
std::string slot_file(const std::vector<slot_spec>& slots, size_t size, uint16_t tag = 200) {
  slot_header_record h;
  h.tag = tag;
  for (const slot_spec& s : slots) {
    h.offsets[s.n - 1] = s.offset;
    h.lengths[s.n - 1] = s.length;
  }
  std::string bytes(slot_header_size, '\0');
  slot_header_encode(h, reinterpret_cast<unsigned char*>(bytes.data()));
  bytes.resize(size, '.');
  return bytes;
}

std::string pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The in-memory services with the file operations counted, to see what a read touched.
int seeks = 0, reads = 0;
dos_ops counting;
const dos_ops* inner = nullptr;
uint32_t counted_seek(int h, uint32_t pos) {
  return ++seeks, inner->seek(h, pos);
}
int counted_read(int h, void* buf, unsigned n) {
  return ++reads, inner->read(h, buf, n);
}

class SlotFile : public testing::Test {
 protected:
  slot_header_record header;  // what the reader read last
  void SetUp() override {
    shell_state_reset();
    test_dos_start();
    inner = &dos();
    counting = *inner;
    counting.seek = counted_seek;
    counting.read = counted_read;
    dos_use(&counting);
  }
  void TearDown() override { test_dos_stop(); }
};

TEST_F(SlotFile, HeaderCodingIsLittleEndianAtFixedOffsets) {
  slot_header_record h;
  h.offsets[0] = 0x04030201;
  h.lengths[63] = 0x0605;
  unsigned char bytes[slot_header_size];
  slot_header_encode(h, bytes);
  EXPECT_EQ(200, bytes[0]);
  EXPECT_EQ(0, bytes[1]);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}),
            (std::vector<int>{bytes[2], bytes[3], bytes[4], bytes[5]}));
  EXPECT_EQ(5, bytes[slot_header_size - 2]);
  EXPECT_EQ(6, bytes[slot_header_size - 1]);
  slot_header_record back;
  back.tag = 0;
  slot_header_decode(bytes, &back);
  EXPECT_EQ(200, back.tag);
  EXPECT_EQ(0x04030201u, back.offsets[0]);
  EXPECT_EQ(0x0605, back.lengths[63]);
  EXPECT_EQ(0, back.lengths[0]);
}

TEST_F(SlotFile, OpenRefusesFilesWithoutAWholeGoodHeader) {
  const struct {
    const char* what;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"empty, as the shell creates it", "", false},
      {"one byte short of the header", slot_file({}, slot_header_size).substr(1), false},
      {"tag 201", slot_file({}, slot_header_size, 201), false},
      {"tag 200 << 8", slot_file({}, slot_header_size, 200 << 8), false},
      {"header only", slot_file({}, slot_header_size), true},
  };
  for (const auto& c : cases) {
    test_dos.files["/x"] = c.bytes;
    int h = slot_open("/x", 0, &header);
    EXPECT_EQ(c.opens, h >= 0) << c.what;
    if (h >= 0) dos_close(h);
  }
  EXPECT_EQ(-1, slot_open("/missing", 0, &header));
}

TEST_F(SlotFile, ReadDeliversTheSlotOrFails) {
  std::string text300 = pattern(300);
  const struct {
    const char* what;
    std::string bytes;
    int n, max, ok;
    std::string delivered;  // what the buffer then starts with
  } cases[] = {
      {"length 0", slot_file({{1, 400, 0}}, 400), 1, 256, 1, ""},
      {"300 bytes with max 256", slot_file({{1, 386, 300}}, 386) + text300, 1, 256, 1,
       text300.substr(0, 256)},
      {"32 KB into the file", slot_file({{2, 32768, 5}}, 32768) + "hello", 2, 256, 1, "hello"},
      {"past 64 KB", slot_file({{64, 70000, 3}}, 70000) + "end", 64, 256, 1, "end"},
      {"file ends inside the slot", slot_file({{1, 386, 10}}, 386) + "short", 1, 256, 0, ""},
      {"offset past the end", slot_file({{1, 5000, 1}}, 386), 1, 256, 0, ""},
      {"short slot read in full with a small max", slot_file({{1, 386, 10}}, 386) + "abc", 1, 2, 1,
       "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_dos.files["/x"] = c.bytes;
    int h = slot_open("/x", 0, &header);
    ASSERT_GE(h, 0);
    std::vector<char> buffer(512, 'Z');
    EXPECT_EQ(c.ok, slot_read(h, header, c.n, buffer.data(), c.max));
    if (c.ok) {
      EXPECT_EQ(c.delivered, std::string(buffer.data(), c.delivered.size()));
      EXPECT_EQ('Z', buffer[c.delivered.size()]) << "wrote past the slot";
    }
    dos_close(h);
  }
}

TEST_F(SlotFile, SlotNumbersOutsideOneToSixtyFourTouchNothing) {
  test_dos.files["/x"] = slot_file({{1, 386, 1}}, 386) + "a";
  int h = slot_open("/x", 0, &header);
  ASSERT_GE(h, 0);
  seeks = reads = 0;
  char buffer[4] = {'Z'};
  for (int n : {0, 65, -1, 32767}) EXPECT_EQ(0, slot_read(h, header, n, buffer, 4)) << n;
  EXPECT_EQ(0, slot_read(h, header, 1, buffer, -1));
  EXPECT_EQ(0, seeks);
  EXPECT_EQ(0, reads);
  EXPECT_EQ('Z', buffer[0]);
  dos_close(h);
}

// Only a plain file at the exchange path is read. A FIFO whose writer stays, or a link to a
// terminal, would keep the shell waiting (or take the user's keys): each holds no slots and is
// refused at once, in a child so that a hang fails the test rather than stopping the suite.
TEST(SlotFileOnDisk, OnlyAPlainFileIsRead) {
  std::string dir = make_temp_dir();
  write_file(dir + "/file", slot_file({{1, 386, 2}}, 388));
  ASSERT_EQ(0, symlink("file", (dir + "/link").c_str()));
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0600));
  int writer = open((dir + "/fifo").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  ASSERT_EQ(0, symlink(ttyname(slave), (dir + "/tty").c_str()));
  ASSERT_EQ(0, mkdir((dir + "/dir").c_str(), 0700));
  const struct {
    const char* name;
    int opened;
  } cases[] = {{"file", 1}, {"link", 1}, {"fifo", 0}, {"tty", 0}, {"dir", 0}};
  for (const auto& c : cases) {
    std::string path = dir + "/" + c.name;
    pid_t pid = fork_call([path] {
      shell_state_reset();
      dos_use(nullptr);
      slot_header_record header;
      int h = slot_open(path.c_str(), 0, &header);
      return h >= 0 ? 1 : 0;
    });
    int status = wait_ended(pid, 2000);
    EXPECT_NE(-1, status) << c.name << ": still reading";
    if (status == -1) continue;
    EXPECT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(c.opened, WEXITSTATUS(status)) << c.name;
  }
  close(writer);
  close(master);
  close(slave);
  remove_tree(dir);
}

// The tool, run as a program on real files.
class SlotTool : public testing::Test {
 protected:
  std::string dir;
  slot_header_record header;
  void SetUp() override { dir = make_temp_dir(); }
  void TearDown() override { remove_tree(dir); }

  process_result tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VZ_BUILD_DIR "/vurudoza-slot"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, dir);
  }
  std::string contents(const std::string& name) { return read_file(dir + "/" + name); }
  int mode(const std::string& name) {
    struct stat st {};
    return stat((dir + "/" + name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  }
};

TEST_F(SlotTool, PutCreatesCompactFileAndKeepsOtherSlots) {
  EXPECT_EQ(0, tool({"put", "ex", "1", "scripted_child r"}).status);
  EXPECT_EQ(0600, mode("ex"));
  EXPECT_EQ(slot_header_size + 16, contents("ex").size());
  EXPECT_EQ(0, tool({"put", "ex", "3", "third"}).status);
  EXPECT_EQ(0, tool({"put", "ex", "1", "first"}).status);
  EXPECT_EQ(slot_header_size + 10, contents("ex").size());
  EXPECT_EQ("first", tool({"get", "ex", "1"}).out);
  EXPECT_EQ("third", tool({"get", "ex", "3"}).out);
  EXPECT_EQ("", tool({"get", "ex", "2"}).out);
  EXPECT_EQ((std::vector<std::string>{"ex"}), list_dir(dir)) << "temporary left behind";

  // The shell's own reader agrees with what the tool wrote.
  shell_state_reset();
  dos_use(nullptr);
  int h = slot_open((dir + "/ex").c_str(), 0, &header);
  ASSERT_GE(h, 0);
  char buffer[256];
  ASSERT_EQ(1, slot_read(h, header, 3, buffer, 256));
  EXPECT_EQ("third", std::string(buffer, 5));
  dos_close(h);
}

TEST_F(SlotTool, PutKeepsModeAndRefusesOtherFiles) {
  write_file(dir + "/shared", "");
  chmod((dir + "/shared").c_str(), 0644);
  EXPECT_EQ(0, tool({"put", "shared", "2", "x"}).status) << "an empty file holds no slots";
  EXPECT_EQ(0644, mode("shared"));
  EXPECT_EQ("x", tool({"get", "shared", "2"}).out);

  write_file(dir + "/notes", "precious text");
  process_result r = tool({"put", "notes", "1", "x"});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("not a slot file")) << r.err;
  EXPECT_EQ("precious text", contents("notes"));
}

// A link at the path is never followed, whether it names a slot file, an empty file of the
// user's or nothing yet; nor is another account's file written. Each is refused, left as it is.
TEST_F(SlotTool, PutFollowsNoLinkAndWritesOnlyTheUsersOwnFile) {
  write_file(dir + "/target", slot_file({{1, 386, 4}}, 386) + "keep");
  write_file(dir + "/empty", "");
  ASSERT_EQ(0, symlink("target", (dir + "/to-slots").c_str()));
  ASSERT_EQ(0, symlink("empty", (dir + "/to-empty").c_str()));
  ASSERT_EQ(0, symlink("made", (dir + "/dangling").c_str()));
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0600));
  write_file(dir + "/theirs", "");
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, chown((dir + "/theirs").c_str(), 65534, 65534));
  }
  const struct {
    const char* name;
    const char* err_has;
  } cases[] = {{"to-slots", "symbolic link"},
               {"to-empty", "symbolic link"},
               {"dangling", "symbolic link"},
               {"fifo", "not a regular file"},
               {"theirs", "not a file of your own"}};
  for (const auto& c : cases) {
    if (std::string(c.name) == "theirs" && !root) continue;
    process_result r = tool({"put", c.name, "1", "planted"});
    EXPECT_EQ(1, r.status) << c.name;
    EXPECT_NE(std::string::npos, r.err.find(c.err_has)) << c.name << ": " << r.err;
  }
  EXPECT_EQ(slot_file({{1, 386, 4}}, 386) + "keep", contents("target"));
  EXPECT_EQ("", contents("empty"));
  EXPECT_EQ("", contents("theirs"));
  EXPECT_EQ((std::vector<std::string>{"dangling", "empty", "fifo", "target", "theirs", "to-empty",
                                      "to-slots"}),
            list_dir(dir))
      << "nothing made, no link replaced";
  struct stat st {};
  ASSERT_EQ(0, lstat((dir + "/to-slots").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SlotTool, GetReportsWhatCannotBeRead) {
  write_file(dir + "/notes", "precious text");
  write_file(dir + "/cut", slot_file({{1, 386, 10}}, 386) + "short");
  write_file(dir + "/nul", slot_file({{1, 386, 5}}, 386) + std::string("ab\0cd", 5));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err_has;
  } cases[] = {
      {{"get", "notes", "1"}, 1, "", "not a slot file"},
      {{"get", "missing", "1"}, 1, "", "missing"},
      {{"get", "cut", "1"}, 1, "", "slot 1 cannot be read"},
      {{"get", "nul", "1"}, 0, "ab", ""},
      {{"get", "cut", "65"}, 2, "", "usage: vurudoza-slot"},
      {{"get", "cut", "0"}, 2, "", "usage"},
      {{"get", "cut", "1x"}, 2, "", "usage"},
      {{"put", "cut", "1"}, 2, "", "usage"},
      {{"frobnicate"}, 2, "", "usage"},
      {{}, 2, "", "usage"},
      {{"parse", "-e3/home/u/vz1a2B3c"}, 0, "3\n/home/u/vz1a2B3c\n", ""},
      {{"parse", "-e0/a dir/vz x"}, 0, "0\n/a dir/vz x\n", ""},
      {{"parse", "-e4/x"}, 1, "", "not a chain word"},
      {{"parse", "-e3"}, 1, "", "not a chain word"},
      {{"parse", "-x3/x"}, 1, "", "not a chain word"},
  };
  for (const auto& c : cases) {
    std::string what = c.args.empty() ? "(none)" : c.args[0] + " " + c.args.back();
    process_result r = tool(c.args);
    EXPECT_EQ(c.status, r.status) << what;
    EXPECT_EQ(c.out, r.out) << what;
    EXPECT_NE(std::string::npos, r.err.find(c.err_has)) << what << ": " << r.err;
  }
}

}  // namespace
