// Every shipped program answers --help and --version like its neighbours, and reports usage
// errors on standard error with status 2.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "process_run.h"

namespace {

struct usage_case {
  const char* program;
  std::vector<std::string> args;
  int status;
  const char* out_starts;  // the start of standard output ("" when it must be empty)
  const char* err_starts;  // the start of standard error ("" when it must be empty)
};

const usage_case cases[] = {
    {"vurudoza", {"--help"}, 0, "usage: vurudoza ", ""},
    {"vurudoza", {"--version"}, 0, "vurudoza " VZ_VERSION "\n", ""},
    {"vurudoza", {"-F3", "--help"}, 0, "usage: vurudoza ", ""},
    {"vurudoza-slot", {"--help"}, 0, "usage: vurudoza-slot ", ""},
    {"vurudoza-slot", {"--version"}, 0, "vurudoza-slot " VZ_VERSION "\n", ""},
    {"vurudoza-slot", {}, 2, "", "usage: vurudoza-slot "},
    {"vurudoza-slot", {"--frobnicate"}, 2, "", "usage: vurudoza-slot "},
    {"vurudoza-slot", {"get", "file", "--help"}, 2, "", "usage: vurudoza-slot "},
    {"vurudoza-check", {"--help"}, 0, "usage: vurudoza-check ", ""},
    {"vurudoza-check", {"--version"}, 0, "vurudoza-check " VZ_VERSION "\n", ""},
    {"vurudoza-check", {"-h"}, 2, "", "usage: vurudoza-check "},
    {"vurudoza-check", {"--help", "menu"}, 2, "", "usage: vurudoza-check "},
    {"vurudoza-pause", {"--help"}, 0, "usage: vurudoza-pause ", ""},
    {"vurudoza-pause", {"--version"}, 0, "vurudoza-pause " VZ_VERSION "\n", ""},
    {"vurudoza-pause", {}, 2, "", "usage: vurudoza-pause COMMAND [ARG...]\n"},
};

std::string describe(const usage_case& c) {
  std::string s = c.program;
  for (const auto& a : c.args) s += " " + a;
  return s;
}

}  // namespace

TEST(ProgramUsage, HelpVersionAndUsageErrors) {
  std::string dir = make_temp_dir();
  for (const auto& c : cases) {
    std::vector<std::string> argv = {std::string(VZ_BUILD_DIR "/") + c.program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    process_result r = run_process(argv, dir, {"PATH=/nonexistent"});
    EXPECT_EQ(c.status, r.status) << describe(c) << ": " << r.err;
    EXPECT_EQ(0u, r.out.rfind(c.out_starts, 0)) << describe(c) << ": " << r.out;
    EXPECT_EQ(0u, r.err.rfind(c.err_starts, 0)) << describe(c) << ": " << r.err;
    if (!*c.out_starts) {
      EXPECT_EQ("", r.out) << describe(c);
    }
    if (!*c.err_starts) {
      EXPECT_EQ("", r.err) << describe(c);
    }
    // A usage error says it in one line; --help says more than the usage line.
    if (c.status == 2) {
      EXPECT_EQ(r.err.size() - 1, r.err.find('\n')) << describe(c);
    }
    if (c.args == std::vector<std::string>{"--help"}) {
      EXPECT_LT(r.out.find('\n'), r.out.size() - 1) << describe(c);
    }
  }
  EXPECT_TRUE(list_dir(dir).empty()) << "--help and --version leave nothing behind";
  remove_tree(dir);
}

// A program added under tools/ is shipped, so it gets its rows above.
TEST(ProgramUsage, EveryShippedProgramIsInTheTable) {
  std::set<std::string> covered;
  for (const auto& c : cases) covered.insert(c.program);
  for (const std::string& name : list_dir(VZ_SOURCE_DIR "/tools")) {
    if (name.size() < 4 || name.compare(name.size() - 3, 3, ".cc") != 0) continue;
    std::string program = name.substr(0, name.size() - 3);
    EXPECT_TRUE(covered.count(program)) << program << " has no --help/--version rows";
  }
}
