// vurudoza-check against fixture menus: the report, and its exit status.
#include <gtest/gtest.h>

#include <string>

#include "process_run.h"

namespace {

const std::string check_binary = VZ_BUILD_DIR "/vurudoza-check";
const std::string fixtures = VZ_SOURCE_DIR "/tests/tools/fixtures";

process_result check(const std::vector<std::string>& args, const std::string& cwd = fixtures) {
  std::vector<std::string> argv = {check_binary};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, cwd, {"PATH=/nonexistent"});
}

}  // namespace

TEST(MenuCheck, ReportsEveryLineAndTheWarnings) {
  process_result r = check({"problems.asc"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(
      "problems.asc\n"
      "   1: colour    text colour 3\n"
      "   2: colour    background colour 3\n"
      "   3: skipped   text colour 22 is out of range 0-15\n"
      "   4: skipped   colour directive with unknown word \"BORDER\"\n"
      "   5: skipped   blank line\n"
      "   6: skipped   one word only\n"
      "   7: skipped   id 300 is out of range 0-255\n"
      "   8: item      id 1 \"A label that is far to\" chain-aware: \"prog.bat\"\n"
      "   9: item      id 7 \"Games\" chain-aware: \"/nonexistent/games\"\n"
      "  10: item      id 7 \"Golf\" chain-aware: \"golf\"\n"
      "  11: item      id 2 \"\xC3\xA9t\xC3\xA9\" chain-aware: \"x\"\n"
      "  12: item      id 0 \"Quit\" quit\n"
      "5 item(s)\n"
      "warning: line 8: label cut at 22 characters, shown as \"A label that is far to\"\n"
      "warning: id 7 is on lines 9, 10: a hand-over to 7 reaches the first of them after the "
      "item that hands over\n"
      "warning: letter G starts 2 labels; from the first item: \"Games\" 1 press, \"Golf\" 2 "
      "presses\n"
      "warning: line 11: label \"\xC3\xA9t\xC3\xA9\" starts with a character the letter search "
      "cannot find\n"
      "warning: line 8: program word \"prog.bat\" loses its extension: the shell runs \"prog\"\n"
      "warning: text and background colour are both 3: the shell shows light grey on black "
      "instead\n",
      r.out);
}

TEST(MenuCheck, LinesPastTheFifteenthItem) {
  std::string dir = make_temp_dir();
  std::string text;
  for (int i = 1; i <= 17; ++i) text += "100 L" + std::to_string(i) + " x\n";
  write_file(dir + "/m.asc", text + "\nSET COLOR FOREGRND 3\n");
  process_result r = check({"m.asc"}, dir);
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("warning: 3 line(s) from line 16 on are never read: the menu has 15 items "
                       "already\n"))
      << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("colour")) << "line 19 is never read";
  remove_tree(dir);
}

TEST(MenuCheck, RefusedMenusAndUsage) {
  static const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"absent.asc"}, 1, "can't find absent.asc"},
      {{"empty.asc"}, 1, "no commands defined\n"},
      {{"a", "b"}, 2, "usage: vurudoza-check [MENUFILE]\n"},
      {{"-x"}, 2, "usage: vurudoza-check [MENUFILE]\n"},
  };
  for (const auto& c : cases) {
    process_result r = check(c.args);
    EXPECT_EQ(c.status, r.status) << c.args[0];
    EXPECT_EQ(c.err, r.err) << c.args[0];
  }
}
