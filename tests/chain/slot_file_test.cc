// The slot file reader and the header coding.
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
#include "slot_bytes.h"
#include "test_dos.h"

namespace {

// The letters repeat every 26 bytes, so a copy that starts a little early or late differs: byte 0
// is 'a' and byte 256, the first one beyond a 256-byte read, is 'w' (256 % 26 = 22).
std::string pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The in-memory services with the file operations counted, to see what a read touched.
int seeks = 0, reads = 0;
// A copy of the service table with seek and read replaced. The replacements forward through inner,
// so inner must be set before anything reads through this table.
dos_ops counting;
const dos_ops* inner = nullptr;
uint32_t counted_seek(int h, uint32_t pos) {
  // The call is counted before it is forwarded, so one that fails counts too; the result passes
  // through unchanged.
  return ++seeks, inner->seek(h, pos);
}
int counted_read(int h, void* buf, unsigned n) {
  return ++reads, inner->read(h, buf, n);
}

// Each test gets fresh in-memory services, but seeks and reads carry over from one test to the
// next, so a test that checks them must zero them first.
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
  // Four different bytes, so that a swapped order or a shifted offset shows: the low byte 1 must
  // come first, right after the two tag bytes.
  h.offsets[0] = 0x04030201;
  h.lengths[63] = 0x0605;
  unsigned char bytes[slot_header_size];
  slot_header_encode(h, bytes);
  // The test never sets the tag, so this also checks that a new header record starts out with 200.
  EXPECT_EQ(200, bytes[0]);
  EXPECT_EQ(0, bytes[1]);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}),
            (std::vector<int>{bytes[2], bytes[3], bytes[4], bytes[5]}));
  // The lengths come last, and slot 64's fills the final two bytes: 2 + 64 * 4 + 64 * 2 = 386, the
  // offset where the tests place the first slot's data.
  EXPECT_EQ(5, bytes[slot_header_size - 2]);
  EXPECT_EQ(6, bytes[slot_header_size - 1]);
  slot_header_record back;
  // Cleared so that the 200 expected below can only come from the decoded bytes, not from the
  // record's default.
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
    // A refusal is a negative handle, so only the good header leaves one to close.
    EXPECT_EQ(c.opens, h >= 0) << c.what;
    if (h >= 0) dos_close(h);
  }
  EXPECT_EQ(-1, slot_open("/missing", 0, &header));
}

// The result is 1 or 0, not a byte count. What must be present in the file is the smaller of slot
// length and max: with length 10, three bytes suffice for max 2, but five fail for max 256. The
// offsets 32768 and 70000 do not fit in signed and unsigned 16 bits.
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
    // Larger than the largest max and filled with 'Z', so the byte just after the delivered text
    // shows an overrun; for the 300-byte slot that is buffer[256].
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
  // Zeroed after the open, which has to read the header itself.
  seeks = reads = 0;
  char buffer[4] = {'Z'};
  // Slot n is kept at index n - 1, so 0 and 65 would index just outside the 64 entries.
  for (int n : {0, 65, -1, 32767}) EXPECT_EQ(0, slot_read(h, header, n, buffer, 4)) << n;
  // The slot is valid here; the negative max alone must stop the read before any file operation.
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
  // Opening with O_RDWR does not wait for a peer on Linux, and holding the descriptor means a
  // reader would block instead of seeing end of file.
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
      // Selects the real file services, since these paths are on disk; done in the child, it
      // leaves the parent's table alone.
      dos_use(nullptr);
      slot_header_record header;
      int h = slot_open(path.c_str(), 0, &header);
      return h >= 0 ? 1 : 0;
    });
    int status = wait_ended(pid, 2000);
    EXPECT_NE(-1, status) << c.name << ": still reading";
    // -1 is not a wait status, so it must not reach the macros below.
    if (status == -1) continue;
    // A child killed by a signal has no exit code and must not pass for a refusal, which is exit
    // code 0.
    EXPECT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(c.opened, WEXITSTATUS(status)) << c.name;
  }
  // Kept open until the last child has ended; closed earlier, the FIFO would have no writer and
  // the terminal case could not hang.
  close(writer);
  close(master);
  close(slave);
  remove_tree(dir);
}

}  // namespace
