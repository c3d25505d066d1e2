// vurudoza-slot refuses to leave slot 1 without a command, which would stop the shell at the
// next exit code 99, or with one longer than the shell runs, and leaves the file as it was when
// it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/protocol.h"
#include "process_run.h"

namespace {

process_result slot_tool(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VZ_BUILD_DIR "/vurudoza-slot"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir);
}

}  // namespace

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
    ASSERT_EQ(0, slot_tool(dir, {"put", "ex", "1", "ls -l"}).status);
    std::string before = read_file(dir + "/ex");
    process_result r = slot_tool(dir, {"put", "ex", c.slot, c.text});
    EXPECT_EQ(c.refusal ? 1 : 0, r.status) << what << ": " << r.err;
    if (c.refusal) {
      EXPECT_NE(std::string::npos, r.err.find(c.refusal)) << what << ": " << r.err;
      if (c.text.size() < 100) {  // and the way to withdraw a request instead
        EXPECT_NE(std::string::npos, r.err.find("put ex 1 true")) << what << ": " << r.err;
      }
      EXPECT_EQ(before, read_file(dir + "/ex")) << what << ": the file is left as it was";
    } else {
      EXPECT_EQ(c.text, slot_tool(dir, {"get", "ex", c.slot}).out) << what;
    }
  }
  EXPECT_EQ(std::vector<std::string>{"ex"}, list_dir(dir)) << "no temporary left behind";
  remove_tree(dir);
}
