// Start-up: the command line, the colours and the exchange file.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "menu_text.h"
#include "process_run.h"
#include "shell/ending_signals.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"
#include "test_dos.h"

namespace {

class Startup : public testing::Test {
 protected:
  void SetUp() override { start_clean_shell(); }
  void TearDown() override {
    test_dos_stop();
    shell_state_reset();
  }
};

// Runs the command line reader over words (the program name is added).
std::string parse(std::vector<std::string> words) {
  shell_state_reset();
  words.insert(words.begin(), "vurudoza");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST_F(Startup, CommandLine) {
  static const struct {
    std::vector<std::string> words;
    const char* menu;
    int fg, bg;
  } cases[] = {
      {{}, "vurudoza.asc", -1, -1},
      {{"-F14", "-B1", "MYMENU"}, "MYMENU", 14, 1},
      {{"MYMENU", "-F14"}, "MYMENU", -1, -1},
      {{"/F14", "MYMENU"}, "/F14", -1, -1},
      {{"-", "-f14", "M"}, "M", 14, -1},
      {{"-F+14"}, "vurudoza.asc", 14, -1},
      {{"-xB1"}, "vurudoza.asc", -1, 1},
      {{"-F"}, "vurudoza.asc", 0, -1},
      {{"-FB3"}, "vurudoza.asc", 0, -1},  // the first letter found ends the scan
      {{"-bf3"}, "vurudoza.asc", -1, 0},
      {{"-F20", "-B9"}, "vurudoza.asc", 20, 9},
      {{"-F3", "-F5"}, "vurudoza.asc", 5, -1},
      {{"a", "b"}, "a", -1, -1},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& w : c.words) joined += w + " ";
    EXPECT_EQ(c.menu, parse(c.words)) << joined;
    EXPECT_EQ(c.fg, shell.option_foreground) << joined;
    EXPECT_EQ(c.bg, shell.option_background) << joined;
  }
}

TEST_F(Startup, MouseOffWithAnMOrTheEnvironment) {
  static const struct {
    std::vector<std::string> words;
    const char* env;  // VURUDOZA_MOUSE, nullptr unset
    bool mouse;
  } cases[] = {
      {{}, nullptr, true},
      {{"-M"}, nullptr, false},
      {{"-m", "MENU"}, nullptr, false},
      {{"-xmB1"}, nullptr, false},
      {{"-FM"}, nullptr, true},  // the colour's number ends the scan
      {{"MENU", "-M"}, nullptr, true},
      {{}, "0", false},
      {{}, "1", true},
      {{}, "", true},
      {{}, "00", true},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& w : c.words) joined += w + " ";
    joined += c.env ? std::string("VURUDOZA_MOUSE=") + c.env : "unset";
    parse(c.words);
    test_dos.env.clear();
    if (c.env) test_dos.env["VURUDOZA_MOUSE"] = c.env;
    settle_mouse();
    EXPECT_EQ(c.mouse, shell.mouse) << joined;
  }
  parse({"-xmB1"});
  EXPECT_EQ(1, shell.option_background) << "the M does not end the scan";
}

// The menu's own bar goes over the formula; -F and -B change the normal colours only.
TEST_F(Startup, TheMenusBarAndTheOptionColours) {
  static const struct {
    const char* menu;
    std::vector<std::string> words;
    int normal, highlight;
  } cases[] = {
      {"s c f 15\ns c b 2\ns c h 0 7\n", {"/m.asc"}, 0x2F, 0x70},
      {"s c f 15\ns c b 2\ns c h 0 7\n", {"-F14", "-B1", "/m.asc"}, 0x1E, 0x70},
      {"s c f 15\ns c b 2\n", {"-F14", "-B1", "/m.asc"}, 0x1E, 0x69},
      {"s c h 0 7\n", {"-F0", "-B7", "/m.asc"}, 0x70, 0x07},  // the bar would not show
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    start_clean_shell();
    test_dos.files["/m.asc"] = std::string(c.menu) + "1 A a\n";
    std::vector<std::string> words = c.words;
    words.insert(words.begin(), "vurudoza");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    shell_start(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(c.normal, shell.normal_attr);
    EXPECT_EQ(c.highlight, shell.highlight_attr);
    remove_exchange_file();
    release_menu(shell.menu.first);
  }
}

TEST_F(Startup, ExchangePath) {
  static const struct {
    const char* cwd;
    int version;
    const char* path;
  } cases[] = {
      {"/", 7, "/vz100000"},      {"/work", 7, "/work/vz100000"}, {"/work/", 7, "/work/vz100000"},
      {"/ab", 7, "/ab/vz100000"},  // short names get their separator too
      {"/", 2, "/zedur$$$"},      {"/work", 2, "/work/zedur$$$"},
  };
  for (const auto& c : cases) {
    start_clean_shell();
    test_dos.cwd = c.cwd;
    test_dos.major_version = c.version;
    make_exchange_file();
    EXPECT_EQ(c.path, shell.exchange_path) << c.cwd;
    EXPECT_EQ(1u, test_dos.files.count(c.path)) << c.cwd;
    EXPECT_EQ("", test_dos.files[c.path]) << c.cwd;
    remove_exchange_file();
    EXPECT_EQ(0u, test_dos.files.count(c.path)) << c.cwd;
  }
}

TEST_F(Startup, FailedCreateKeepsThePathAndTheFile) {
  // A zedur$$$ that cannot be truncated belongs to someone else: never removed at exit.
  test_dos.cwd = "/w";
  test_dos.major_version = 2;
  test_dos.files["/w/zedur$$$"] = "theirs";
  test_dos.fail_create = 13;
  make_exchange_file();
  EXPECT_EQ("/w/zedur$$$", shell.exchange_path);
  remove_exchange_file();
  EXPECT_EQ("theirs", test_dos.files["/w/zedur$$$"]);

  start_clean_shell();
  test_dos.cwd = "/w";
  test_dos.fail_create = 13;
  make_exchange_file();
  EXPECT_EQ("/w/", shell.exchange_path);  // chain-aware programs still get a path
}

// Each fatal exit runs in a child process, on the real file services: exactly its message on
// standard error, nothing on standard output, status 1, and the exchange file gone.
TEST(FatalExit, WritesItsMessageOnlyAndRemovesTheExchangeFile) {
  static const struct {
    const char* what;
    void (*fatal)();
    const char* err;
  } cases[] = {
      {"message in two parts", [] { fatal_exit2("can't find ", "MENU"); }, "can't find MENU"},
      {"message in one", [] { fatal_exit("not enough memory"); }, "not enough memory"},
  };
  std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell_state_reset();
    dos_use(nullptr);
    shell.exchange_path = dir + "/vz000001";
    write_file(shell.exchange_path, "");
    shell.exchange_created = true;
    note_exchange_path(shell.exchange_path.c_str());
    process_result r = run_in_child(c.fatal);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out);
    EXPECT_NE(0, access(shell.exchange_path.c_str(), F_OK)) << "exchange file left behind";
  }
  shell_state_reset();
  remove_tree(dir);
}
