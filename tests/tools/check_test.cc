// vurudoza-check against fixture menus: the report, and its exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
      "warning: line 8: program \"prog\" cannot be found or run now\n"
      "warning: line 9: program \"/nonexistent/games\" cannot be found or run now\n"
      "warning: line 10: program \"golf\" cannot be found or run now\n"
      "warning: line 11: program \"x\" cannot be found or run now\n"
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

TEST(MenuCheck, ProgramsAreLookedUpAsTheShellWould) {
  std::string dir = make_temp_dir();
  write_file(dir + "/m.asc",
             "100 Shell \"/bin/sh -c x\"\n100 Here here.bat\n100 Dots a.e\n100 Dir sub\n");
  write_file(dir + "/here", "#!/bin/sh\n");
  chmod((dir + "/here").c_str(), 0755);
  write_file(dir + "/a", "");  // not executable: the walk stops there
  mkdir((dir + "/sub").c_str(), 0755);
  process_result r = check({"m.asc"}, dir);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(std::string::npos, r.out.find("\"/bin/sh\" cannot")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("\"here\" cannot")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("line 2: program word \"here.bat\" loses its extension"))
      << r.out;
  // ".e" is not ".exe": the shell cuts it, and the word left names a file it cannot run.
  EXPECT_NE(std::string::npos, r.out.find("line 3: program word \"a.e\" loses its extension"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("line 3: program \"a\" cannot be found or run now"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("line 4: program \"sub\" cannot be found or run now"))
      << r.out;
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
