// The vurudoza-slot tool, run as a program on real files: what it writes and reads, what it
// refuses, and that it never leaves slot 1 without a command, which would stop the shell at
// the next exit code 99, or with one longer than the shell runs (the file then left as it was).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chain/protocol.h"
#include "chain/slot_file.h"
#include "platform/dos.h"
#include "process_run.h"
#include "shell/shell_state.h"
#include "slot_bytes.h"

namespace {

process_result run_slot_tool(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VZ_BUILD_DIR "/vurudoza-slot"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir);
}

class SlotTool : public testing::Test {
 protected:
  std::string dir;
  slot_header_record header;
  void SetUp() override { dir = make_temp_dir(); }
  void TearDown() override { remove_tree(dir); }

  process_result tool(const std::vector<std::string>& args) { return run_slot_tool(dir, args); }
  std::string contents(const std::string& name) { return read_file(dir + "/" + name); }
  int mode(const std::string& name) {
    struct stat st {};
    return stat((dir + "/" + name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  }
};

}  // namespace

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

// put refuses, by the shell's own rule, a slot 1 the shell would not run: one without a word,
// which would stop it, and one longer than it runs, which it would take as no request.
TEST(SlotRequest, SlotOneMustBeARequestTheShellRuns) {
  const std::string bound(chain_request_limit, 'x');
  const struct {
    const char* slot;
    std::string text;
    const char* refusal;  // what the message says, nullptr when stored
  } cases[] = {
      {"1", "", "wierd error - execit"},
      {"1", " \t\n\v\f\r ", "wierd error - execit"},
      {"1", std::string(256, ' ') + "ls", nullptr},  // a request is read whole, not 256 bytes
      {"1", "ls " + bound.substr(3), nullptr},
      {"1", "ls " + bound.substr(2), "longer than the shell runs (4096 bytes)"},
      {"1", "true", nullptr},
      {"2", "", nullptr},  // the shell never reads the other slots
      {"64", "   ", nullptr},
      {"2", bound + "x", nullptr},
  };
  std::string dir = make_temp_dir();
  for (const auto& c : cases) {
    std::string what = std::string("slot ") + c.slot + " \"" + c.text.substr(0, 8) + "...\" (" +
                       std::to_string(c.text.size()) + " bytes)";
    ASSERT_EQ(0, run_slot_tool(dir, {"put", "ex", "1", "ls -l"}).status);
    std::string before = read_file(dir + "/ex");
    process_result r = run_slot_tool(dir, {"put", "ex", c.slot, c.text});
    EXPECT_EQ(c.refusal ? 1 : 0, r.status) << what << ": " << r.err;
    if (c.refusal) {
      EXPECT_NE(std::string::npos, r.err.find(c.refusal)) << what << ": " << r.err;
      if (c.text.size() < 100) {  // and the way to withdraw a request instead
        EXPECT_NE(std::string::npos, r.err.find("put ex 1 true")) << what << ": " << r.err;
      }
      EXPECT_EQ(before, read_file(dir + "/ex")) << what << ": the file is left as it was";
    } else {
      EXPECT_EQ(c.text, run_slot_tool(dir, {"get", "ex", c.slot}).out) << what;
    }
  }
  EXPECT_EQ(std::vector<std::string>{"ex"}, list_dir(dir)) << "no temporary left behind";
  remove_tree(dir);
}
