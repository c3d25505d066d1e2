// vurudoza-slot refuses to leave slot 1 without a command, which would stop the shell at the
// next exit code 99, and leaves the file as it was when it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_run.h"

namespace {

process_result slot_tool(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VZ_BUILD_DIR "/vurudoza-slot"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir);
}

}  // namespace

TEST(SlotRequest, SlotOneNeedsAWordWithinWhatTheShellReads) {
  const struct {
    const char* slot;
    std::string text;
    int status;
  } cases[] = {
      {"1", "", 1},
      {"1", " \t\n\v\f\r ", 1},
      {"1", std::string(256, ' ') + "ls", 1},  // the shell reads 256 bytes: all blank
      {"1", std::string(255, ' ') + "l", 0},
      {"1", "true", 0},
      {"2", "", 0},  // the shell never reads the other slots
      {"64", "   ", 0},
  };
  std::string dir = make_temp_dir();
  for (const auto& c : cases) {
    std::string what = std::string("slot ") + c.slot + " \"" + c.text.substr(0, 8) + "...\"";
    ASSERT_EQ(0, slot_tool(dir, {"put", "ex", "1", "ls -l"}).status);
    std::string before = read_file(dir + "/ex");
    process_result r = slot_tool(dir, {"put", "ex", c.slot, c.text});
    EXPECT_EQ(c.status, r.status) << what << ": " << r.err;
    if (c.status != 0) {
      EXPECT_NE(std::string::npos, r.err.find("wierd error - execit")) << what << ": " << r.err;
      EXPECT_NE(std::string::npos, r.err.find("put ex 1 true")) << what << ": " << r.err;
      EXPECT_EQ(before, read_file(dir + "/ex")) << what << ": the file is left as it was";
    } else {
      EXPECT_EQ(c.text, slot_tool(dir, {"get", "ex", c.slot}).out) << what;
    }
  }
  EXPECT_EQ(std::vector<std::string>{"ex"}, list_dir(dir)) << "no temporary left behind";
  remove_tree(dir);
}
