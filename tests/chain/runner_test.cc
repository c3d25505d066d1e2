// The runner and chaining, driven with real scripted children (tests/programs/scripted_child).
#include "chain/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chain/protocol.h"
#include "chain/slot_format.h"
#include "platform/dos.h"
#include "platform/trace_sink.h"
#include "process_run.h"
#include "screen/banner.h"
#include "screen/choose.h"
#include "shell/ending_signals.h"
#include "shell/exchange_file.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "test_console.h"

namespace {

const std::string programs = VZ_BUILD_DIR "/test-programs";

std::string child(const std::string& name) {
  return "scripted_child " + name;
}

// A clock for the runner that moves on by clock_step_us at every look, so each run of a program
// takes exactly that long, however long the child really took.
int64_t clock_step_us = 0;
int64_t stepping_clock() {
  static int64_t now = 0;
  return now += clock_step_us;
}

// A menu ring built directly from (id, command) pairs, in file order, with empty labels unless
// labels are given.
struct test_ring {
  std::deque<menu_item> items;
  std::deque<std::string> commands;
  std::deque<std::string> labels;

  explicit test_ring(const std::vector<std::pair<int, std::string>>& entries,
                     const std::vector<std::string>& names = {}) {
    for (const auto& [id, command] : entries) {
      commands.push_back(command);
      labels.push_back(labels.size() < names.size() ? names[labels.size()] : "");
      menu_item item;
      item.id = static_cast<int16_t>(id);
      item.label = labels.back().data();
      item.command = commands.back().data();
      items.push_back(item);
    }
    for (size_t i = 0; i < items.size(); ++i) {
      items[i].next = &items[(i + 1) % items.size()];
      items[i].prev = &items[(i + items.size() - 1) % items.size()];
    }
  }
};

// Every test runs in a directory whose path holds a space, so the -e word always carries one.
class Runner : public testing::Test {
 protected:
  std::string root, dir, old_path, old_cwd;

  void SetUp() override {
    ASSERT_EQ(0, access((programs + "/scripted_child").c_str(), X_OK)) << "build the test programs";
    shell_state_reset();
    dos_use(nullptr);
    test_console_start();
    root = make_temp_dir();
    dir = root + "/dir with space";
    ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
    write_file(dir + "/exchange", "");
    ASSERT_EQ(1, hold_exchange_file(dir + "/exchange"));
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (programs + ":" + old_path).c_str(), 1);
    setenv("VZ_CHILD_LOG", (dir + "/log").c_str(), 1);
    setenv("VZ_CHILD_PLAN", (dir + "/plan").c_str(), 1);
    char* cwd = getcwd(nullptr, 0);
    old_cwd = cwd;
    std::free(cwd);
  }

  void TearDown() override {
    if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    setenv("PATH", old_path.c_str(), 1);
    remove_tree(root);
    shell_state_reset();
  }

  void plan(const std::string& text) { write_file(dir + "/plan", text); }

  // The exchange file with text as slot 1 (empty text: an empty file, as at start-up).
  void write_slot_one(const std::string& text) {
    if (text.empty()) return write_file(shell.exchange_path, "");
    slot_header_record h;
    h.offsets[0] = slot_header_size;
    h.lengths[0] = static_cast<uint16_t>(text.size());
    std::string bytes(slot_header_size, '\0');
    slot_header_encode(h, reinterpret_cast<unsigned char*>(bytes.data()));
    write_file(shell.exchange_path, bytes + text);
  }

  // The log's lines, with the exchange path shown as X.
  std::vector<std::string> log() {
    std::ifstream in(dir + "/log");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      for (size_t at; (at = line.find(shell.exchange_path)) != std::string::npos;)
        line.replace(at, shell.exchange_path.size(), "X");
      lines.push_back(line);
    }
    return lines;
  }

  // What the main loop does for one choice: a new record, on the shell's exchange file, the
  // words for what went wrong in *notice, each run told to trace when given.
  int choose(menu_item* item, int64_t (*clock_us)() = chain_clock_us, std::string* notice = nullptr,
             trace_sink* trace = nullptr) {
    chain_choice choice;
    choice.exchange_path = shell.exchange_path;
    choice.clock_us = clock_us;
    choice.trace = trace;
    int status = run_item(&choice, item);
    EXPECT_EQ(0, choice.depth);
    if (notice) *notice = choice.notice;
    return status;
  }

  // A table of choices, each of items (items[0] chosen) and a plan, every run taking took_us by
  // the runner's clock: what each ran, and what it gave back.
  struct timed_case {
    const char* what;
    std::vector<std::pair<int, std::string>> items;
    const char* plan;
    int64_t took_us;
    std::vector<std::string> expected;
    int status;
  };
  void run_timed_cases(const std::vector<timed_case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      std::remove((dir + "/log").c_str());
      write_file(shell.exchange_path, "");
      plan(c.plan);
      test_ring ring(c.items);
      clock_step_us = c.took_us;
      EXPECT_EQ(c.status, choose(&ring.items[0], stepping_clock));
      EXPECT_EQ(c.expected, log());
    }
  }

  // A command line run on its own, as a request is.
  int run_line(const char* text) {
    chain_choice choice;
    choice.exchange_path = shell.exchange_path;
    return run_command_line(&choice, text);
  }
};

using lines = std::vector<std::string>;

TEST_F(Runner, ChainingFollowsExitCodesAndDigits) {
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> items;  // items[chosen] is chosen
    const char* plan;
    lines expected;
    size_t chosen = 0;
  } cases[] = {
      {"own program ends with 0", {{5, child("a")}, {7, child("b")}}, "", {"a [-e0X]"}},
      {"hand-over to 7 and back",
       {{5, child("a")}, {7, child("b")}},
       "a 1 7\n",
       {"a [-e0X]", "b [-e1X]", "a [-e3X]"}},
      {"no item has the id",
       {{5, child("a")}, {6, child("b")}},
       "a 1 7\n",
       {"a [-e0X]", "a [-e3X]"}},
      {"own id is not searched", {{5, child("a")}}, "a 1 5\n", {"a [-e0X]", "a [-e3X]"}},
      {"own id runs another item of that id",
       {{5, child("a")}, {5, child("c")}},
       "a 1 5\n",
       {"a [-e0X]", "c [-e1X]", "a [-e3X]"}},
      {"request runs without the extra word",
       {{5, child("a")}},
       "a 1 99 write scripted_child r one\n",
       {"a [-e0X]", "r [one]", "a [-e3X]"}},
      {"plain item runs once, exit code ignored",
       {{100, child("p")}, {7, child("b")}},
       "p 1 7\n",
       {"p"}},
      {"id 99 gets the extra word", {{99, child("a")}}, "", {"a [-e0X]"}},
      {"hand-over to a plain item",
       {{5, child("a")}, {150, child("p")}},
       "a 1 150\np 1 5\n",
       {"a [-e0X]", "p", "a [-e3X]"}},
      {"duplicate ids: the first after the item",
       {{7, child("b")}, {5, child("a")}, {6, child("d")}, {7, child("c")}},
       "a 1 7\n",
       {"a [-e0X]", "c [-e1X]", "a [-e3X]"},
       1},
      {"duplicate ids: the walk wraps past the last item",
       {{5, child("a")}, {7, child("c")}, {7, child("b")}},
       "a 1 7\n",
       {"a [-e0X]", "c [-e1X]", "a [-e3X]"}},
      {"99 with the exchange file still empty",
       {{5, child("a")}},
       "a 1 99\n",
       {"a [-e0X]", "a [-e0X]"}},
      {"99 with an empty exchange file after a hand-over",
       {{5, child("a")}, {7, child("b")}},
       "a 1 7\na 1 99\n",
       {"a [-e0X]", "b [-e1X]", "a [-e3X]", "a [-e2X]"}},
      {"the item reached fails to read a request",
       {{5, child("a")}, {7, child("b")}},
       "a 1 7\nb 1 99\n",
       {"a [-e0X]", "b [-e1X]", "b [-e0X]", "a [-e2X]"}},
      {"the item reached cannot be started",
       {{5, child("a")}, {7, "no_such_program_anywhere"}},
       "a 1 7\n",
       {"a [-e0X]", "a [-e3X]"}},
      {"the chosen item cannot be started", {{5, "no_such_program_anywhere"}}, "", {}},
      {"a request's exit code is not looked at",
       {{5, child("a")}, {7, child("b")}},
       "a 1 99 write scripted_child r\nr 1 7\n",
       {"a [-e0X]", "r", "a [-e3X]"}},
      {"a request that cannot be started",
       {{5, child("a")}},
       "a 1 99 write no_such_program_anywhere\n",
       {"a [-e0X]", "a [-e3X]"}},
      {"a wrong tag reads as no request",
       {{5, child("a")}},
       "a 1 99 tag scripted_child r\n",
       {"a [-e0X]", "a [-e0X]"}},
      {"Ctrl-C (256) ends the chosen item's step as 0 does, naming no item, not even id 256",
       {{5, child("a")}, {256, child("c")}},
       "a 1 0 signal 2\n",
       {"a [-e0X]"}},
      {"Ctrl-\\ (256) likewise", {{5, child("a")}}, "a 1 0 signal 3\n", {"a [-e0X]"}},
      {"Ctrl-C in the item handed over to ends its step: the item that handed over runs again",
       {{5, child("a")}, {7, child("b")}},
       "a 1 7\nb 1 0 signal 2\n",
       {"a [-e0X]", "b [-e1X]", "a [-e3X]"}},
      {"Ctrl-\\ likewise, two levels down",
       {{5, child("a")}, {7, child("b")}, {8, child("c")}},
       "a 1 7\nb 1 8\nc 1 0 signal 3\n",
       {"a [-e0X]", "b [-e1X]", "c [-e1X]", "b [-e3X]", "a [-e3X]"}},
      {"any other signal (512 + n) runs the item again",
       {{5, child("a")}},
       "a 1 0 signal 15\n",
       {"a [-e0X]", "a [-e3X]"}},
      {"an empty command does nothing", {{5, ""}, {7, child("b")}}, "", {}},
      {"a command of only blanks does nothing", {{5, "   "}}, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir + "/log").c_str());
    write_file(shell.exchange_path, "");
    plan(c.plan);
    test_ring ring(c.items);
    choose(&ring.items[c.chosen]);
    EXPECT_EQ(c.expected, log());
  }
}

TEST_F(Runner, StoredRequestServesALaterChoice) {
  test_ring ring({{5, child("a")}, {6, child("d")}});
  plan("a 1 99 write scripted_child r stored\nd 1 99\n");
  choose(&ring.items[0]);
  choose(&ring.items[1]);
  EXPECT_EQ((lines{"a [-e0X]", "r [stored]", "a [-e3X]", "d [-e0X]", "r [stored]", "d [-e3X]"}),
            log());
}

// A request runs whole up to chain_request_limit bytes; a longer one is refused as unreadable
// (nothing runs, and the item runs again with the digit it would after no request), never cut.
TEST_F(Runner, LongRequestsRunWholeUpToTheBoundAndPastItNotAtAll) {
  const std::string head = "scripted_child r ";
  for (size_t size : {size_t{300}, size_t{chain_request_limit}, size_t{chain_request_limit} + 1}) {
    SCOPED_TRACE(size);
    std::remove((dir + "/log").c_str());
    std::string tail(size - head.size(), 'x');
    test_ring ring({{5, child("a")}});
    plan("a 1 99 write " + head + tail + "\n");
    choose(&ring.items[0]);
    if (size <= chain_request_limit)
      EXPECT_EQ((lines{"a [-e0X]", "r [" + tail + "]", "a [-e3X]"}), log());
    else
      EXPECT_EQ((lines{"a [-e0X]", "a [-e0X]"}), log());
  }
}

// The bound is on the text up to its first 0 byte: a slot longer than the bound whose text ends
// before it runs that text.
TEST_F(Runner, TheBoundIsOnTheTextNotOnTheSlot) {
  write_slot_one("scripted_child r short" + std::string(1, '\0') +
                 std::string(2 * chain_request_limit, 'y'));
  test_ring ring({{5, child("a")}});
  plan("a 1 99\n");
  choose(&ring.items[0]);
  EXPECT_EQ((lines{"a [-e0X]", "r [short]", "a [-e3X]"}), log());
}

TEST_F(Runner, RequestWithoutWordsIsFatal) {
  static const struct {
    std::string text;
    bool by_child;  // the program writes it (a plan line holds no 0 byte), else the test does
  } cases[] = {
      {"   ", true},
      {"", true},
      {std::string("\0scripted_child r", 17), false},  // nothing after the 0 counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("request " + testing::PrintToString(c.text));
    std::remove((dir + "/log").c_str());
    write_slot_one(c.by_child ? "" : c.text);
    test_ring ring({{5, child("a")}});
    plan(c.by_child ? "a 1 99 write " + c.text + "\n" : "a 1 99\n");
    // The chain stops at once and says why; the shell turns that into the fatal exit.
    EXPECT_EQ(run_no_words, choose(&ring.items[0]));
    EXPECT_EQ(lines{"a [-e0X]"}, log());
    std::remove((dir + "/log").c_str());
    write_slot_one(c.by_child ? "" : c.text);
    // The fatal exit ends the process: it runs in a child of the test.
    process_result r = run_in_child([&] { run_choice(&ring.items[0]); });
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("wierd error - execit\n", r.err);
    EXPECT_NE(0, access(shell.exchange_path.c_str(), F_OK)) << "exchange file left behind";
  }
}

// A slot 1 of length 0 reads as an empty request wherever its offset lies, past the file's end
// too (nothing is read there): it holds no word, so the chain stops and the shell with it. One
// of a byte or more that runs past the end holds no request: the item runs again.
TEST_F(Runner, AnEmptySlotOneIsAnEmptyRequestWhereverItLies) {
  static const struct {
    uint32_t offset;
    uint16_t length;
    bool fatal;
  } cases[] = {
      {slot_header_size, 0, true},
      {100000, 0, true},
      {100000, 5, false},
      {slot_header_size, 5, false},  // the file ends at the header: inside the slot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.length));
    std::remove((dir + "/log").c_str());
    slot_header_record h;
    h.offsets[0] = c.offset;
    h.lengths[0] = c.length;
    std::string bytes(slot_header_size, '\0');
    slot_header_encode(h, reinterpret_cast<unsigned char*>(bytes.data()));
    write_file(shell.exchange_path, bytes);
    test_ring ring({{5, child("a")}});
    plan("a 1 99\n");
    EXPECT_EQ(c.fatal ? run_no_words : 0, choose(&ring.items[0]));
    EXPECT_EQ(c.fatal ? lines{"a [-e0X]"} : (lines{"a [-e0X]", "a [-e0X]"}), log());
  }
}

// .EXE and .COM are kept in any case; every other extension of the last component is cut, and
// a dot before the last slash is no extension.
TEST(CutExtension, KeepsExeAndComInAnyCaseAndCutsTheRest) {
  static const struct {
    const char* word;
    const char* cut;
  } cases[] = {
      {"TOOL.EXE", "TOOL.EXE"},
      {"tool.exe", "tool.exe"},
      {"Tool.Exe", "Tool.Exe"},
      {"TOOL.COM", "TOOL.COM"},
      {"tool.cOm", "tool.cOm"},
      {"TOOL.BAT", "TOOL"},
      {"tool.sh.bat", "tool.sh"},
      {"TOOL.EXE.BAT", "TOOL.EXE"},
      {"TOOL.EXEC", "TOOL"},
      {"TOOL.EX", "TOOL"},
      {"TOOL.", "TOOL"},
      {"tool", "tool"},
      {"", ""},
      // Only the last component has an extension.
      {"dir.d/tool", "dir.d/tool"},
      {"/opt/app-1.2/bin/tool", "/opt/app-1.2/bin/tool"},
      {"/opt/app-1.2/bin/tool.sh", "/opt/app-1.2/bin/tool"},
      {"./tool", "./tool"},
      {"../bin/tool", "../bin/tool"},
      {"./tool.bat", "./tool"},
      {"v1.0/TOOL.EXE", "v1.0/TOOL.EXE"},
      {"a.b/c.d/e", "a.b/c.d/e"},
      {"dir/.hidden", "dir/"},  // a leading dot is an extension too, as it always was
      {"dir.d/", "dir.d/"},
  };
  for (const auto& c : cases) {
    std::string word = c.word;
    cut_extension(word.data());
    EXPECT_STREQ(c.cut, word.c_str()) << c.word;
  }
}

TEST_F(Runner, CommandLinesReachTheChildAsACommandTail) {
  ASSERT_EQ(0, chdir(dir.c_str()));
  ASSERT_EQ(0, mkdir("sub.d", 0700));
  for (const char* link : {"sub.d/sub", "here"})
    ASSERT_EQ(0, symlink((programs + "/scripted_child").c_str(), link));
  std::string many = "scripted_child m";
  std::string many_logged = "m ";
  for (int i = 1; i <= 70; ++i) {
    many += " w" + std::to_string(i);
    many_logged += "[w" + std::to_string(i) + "]";
  }
  const struct {
    const char* line;
    int status;
    const char* logged;  // nullptr: nothing ran
  } cases[] = {
      {"scripted_child q \"x  y\" z", 0, "q [x][y][z]"},
      {"\"scripted_child\" q \"a\"", 0, "q [a]"},
      {"scripted_child.bat q", 0, "q"},
      {"SCRIPTED_CHILD.EXE q", -1, nullptr},
      {"scripted_child.sh.bat q", -1, nullptr},
      {"../scripted_child q", -1, nullptr},
      {"./here q", 0, "q"},
      {"./here.bat q", 0, "q"},
      {"sub.d/sub q", 0, "q"},  // the dot in the directory name changes nothing
      {"sub.d/sub.bat q", 0, "q"},
      {"sub.d/anything q", -1, nullptr},
      {"no_such_program_anywhere q", -1, nullptr},
      {many.c_str(), 0, many_logged.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::remove((dir + "/log").c_str());
    EXPECT_EQ(c.status, run_line(c.line));
    EXPECT_EQ(c.logged ? lines{c.logged} : lines{}, log());
  }
}

TEST_F(Runner, RunStatusTellsHowTheChildEnded) {
  plan("s 1 5\ns 1 0 signal 2\ns 1 0 signal 9\ns 1 0 signal 3\n");
  EXPECT_EQ(5, run_line("scripted_child s"));
  EXPECT_EQ(256, run_line("scripted_child s"));
  EXPECT_EQ(512 + 9, run_line("scripted_child s"));
  EXPECT_EQ(256, run_line("scripted_child s"));
}

// Two programs that name each other for ever nest no deeper than the bound; at the bound the
// innermost item runs again as after a hand-over to a missing id. Here every run is slow, so
// none of them counts toward the stop.
TEST_F(Runner, MutualHandOversStopNestingAtTheBound) {
  test_ring ring({{5, child("a")}, {7, child("b")}});
  plan("a 100 7\nb 100 5\n");
  clock_step_us = run_fast_us + 1;
  EXPECT_EQ(0, choose(&ring.items[0], stepping_clock));
  lines got = log();
  ASSERT_GT(got.size(), static_cast<size_t>(run_depth_limit + 1));
  for (int i = 0; i < run_depth_limit; ++i) {
    std::string name = i % 2 ? "b" : "a";
    EXPECT_EQ(name + (i ? " [-e1X]" : " [-e0X]"), got[i]) << "run " << i;
  }
  EXPECT_EQ(got[run_depth_limit - 1].substr(0, 1) + " [-e3X]", got[run_depth_limit]);
  int a_runs = 0, b_runs = 0;
  for (const std::string& l : got) (l[0] == 'a' ? a_runs : b_runs)++;
  // Every planned hand-over was made, and each level ended with its program's 0.
  EXPECT_GT(a_runs, 100);
  EXPECT_GT(b_runs, 100);
}

// A hand-over past the depth bound counts as one to an id no item has: two programs that name
// each other at once stop at the bound after the innermost has failed fast three times.
TEST_F(Runner, FastHandOversPastTheBoundStopTheChoice) {
  test_ring ring({{5, child("a")}, {7, child("b")}}, {"Ping", "Pong"});
  plan("a 100 7\nb 100 5\n");
  clock_step_us = 0;
  std::string notice;
  EXPECT_EQ(run_stopped, choose(&ring.items[0], stepping_clock, &notice));
  lines got = log();
  ASSERT_EQ(static_cast<size_t>(run_depth_limit + run_fast_failures - 1), got.size());
  // The innermost level is item 7's (the bound is even): its first run, then two more.
  EXPECT_EQ("b [-e1X]", got[run_depth_limit - 1]);
  EXPECT_EQ((lines{"b [-e3X]", "b [-e3X]"}), lines(got.end() - 2, got.end()));
  EXPECT_EQ("Pong: stopped after 3 fast failures (status 5)", notice);
}

// A choice whose program could not be started rings the bell once as the menu comes back; one
// whose program ran, whatever its status, or one with nothing to run, does not.
TEST_F(Runner, MenuRingsOnceAfterAProgramThatCouldNotStart) {
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> items;  // items[0] is chosen
    const char* plan;
    int status;  // what run_item gives back
    int beeps;
  } cases[] = {
      // each plan covers the direct run and the main loop's
      {"plain item, no such program", {{100, "no_such_program_anywhere"}}, "", -1, 1},
      {"chain-aware item, no such program", {{5, "no_such_program_anywhere x"}}, "", -1, 1},
      {"plain item ran and failed", {{100, child("p")}}, "p 2 3\n", 3, 0},
      {"chain-aware item ran", {{5, child("a")}}, "", 0, 0},
      {"the item reached could not start, the chosen one ended with 0",
       {{5, child("a")}, {7, "no_such_program_anywhere"}},
       "a 1 7\na 1 0\na 1 7\n",
       0,
       0},
      {"nothing to run", {{100, "  "}}, "", 0, 0},
      {"a choice stopped for failing fast", {{5, child("a")}}, "a 6 7\n", run_stopped, 1},
  };
  shell.work_buffer = static_cast<unsigned char*>(std::malloc(work_buffer_size));
  clock_step_us = 0;  // every run fast
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir + "/log").c_str());
    plan(c.plan);
    test_ring ring(c.items);
    EXPECT_EQ(c.status, choose(&ring.items[0], stepping_clock));
    test_console_start({key_enter});  // Enter on the first item, then Escape
    main_loop(&ring.items[0], stepping_clock);
    EXPECT_EQ(c.beeps, test_console.beeps);
  }
}

// A stopped choice holds its program's last words until a key, and that key (Escape here) is
// taken by the hold: it neither leaves the shell nor reaches the menu. Only a stop holds.
TEST_F(Runner, AStoppedChoiceHoldsItsWordsUntilAKey) {
  shell.work_buffer = static_cast<unsigned char*>(std::malloc(work_buffer_size));
  clock_step_us = 0;
  test_ring ring({{5, child("a")}, {100, "no_such_program_anywhere"}});
  plan("a 6 7\n");
  // Enter: stopped, Escape answers the hold; Enter: stopped again, Escape; End, Enter: cannot
  // start, no hold; then the keys run out (Escape).
  test_console_start({key_enter, key_escape, key_enter, key_escape, key_end, key_enter});
  main_loop(&ring.items[0], stepping_clock);
  EXPECT_EQ((std::vector<std::string>{stopped_hold_text, stopped_hold_text}), test_console.holds);
  EXPECT_EQ(6u, log().size());
  EXPECT_EQ(3, test_console.beeps);
}

// A chain-aware program that fails at once over and over stops the choice at its third fast
// run in a row whose status reaches no item; a chain that hands over to items that exist, or
// one whose runs are slow, runs on.
TEST_F(Runner, ThreeFastFailuresInARowStopTheChoice) {
  const lines three = {"a [-e0X]", "a [-e3X]", "a [-e3X]"};
  const std::vector<timed_case> cases = {
      {"no item has the id", {{5, child("a")}, {6, child("b")}}, "a 10 7\n", 0, three, run_stopped},
      {"its own id asks to be run again, however fast: 5, 5, 5, 5, 0 runs five times",
       {{5, child("a")}},
       "a 4 5\n",
       0,
       {"a [-e0X]", "a [-e3X]", "a [-e3X]", "a [-e3X]", "a [-e3X]"},
       0},
      {"its own id between failures starts the count again",
       {{5, child("a")}},
       "a 2 9\na 1 5\na 2 9\n",
       0,
       {"a [-e0X]", "a [-e3X]", "a [-e3X]", "a [-e3X]", "a [-e3X]", "a [-e3X]"},
       0},
      {"no request to read, after its own id",
       {{5, child("a")}},
       "a 1 5\na 10 99\n",
       0,
       {"a [-e0X]", "a [-e3X]", "a [-e2X]", "a [-e2X]"},
       run_stopped},
      {"ended by a signal", {{5, child("a")}}, "a 10 0 signal 15\n", 0, three, run_stopped},
      {"0.2 s is still fast", {{5, child("a")}}, "a 10 7\n", 200000, three, run_stopped},
      {"exit code 99 with no request to read",
       {{5, child("a")}},
       "a 10 99\n",
       0,
       {"a [-e0X]", "a [-e0X]", "a [-e0X]"},
       run_stopped},
      {"slower runs go on",
       {{5, child("a")}},
       "a 3 7\n",
       200001,
       {"a [-e0X]", "a [-e3X]", "a [-e3X]", "a [-e3X]"},
       0},
      {"two fast failures are not three",
       {{5, child("a")}},
       "a 2 7\n",
       0,
       {"a [-e0X]", "a [-e3X]", "a [-e3X]"},
       0},
      {"hand-overs to an item that exists, however fast",
       {{5, child("a")}, {7, child("b")}},
       "a 4 7\n",
       0,
       {"a [-e0X]", "b [-e1X]", "a [-e3X]", "b [-e1X]", "a [-e3X]", "b [-e1X]", "a [-e3X]",
        "b [-e1X]", "a [-e3X]"},
       0},
      {"its own id, where another item has it",
       {{5, child("a")}, {5, child("c")}},
       "a 3 5\n",
       0,
       {"a [-e0X]", "c [-e1X]", "a [-e3X]", "c [-e1X]", "a [-e3X]", "c [-e1X]", "a [-e3X]"},
       0},
      {"a hand-over between failures starts the count again",
       {{5, child("a")}, {7, child("b")}},
       "a 2 9\na 1 7\na 2 9\n",
       0,
       {"a [-e0X]", "a [-e3X]", "a [-e3X]", "b [-e1X]", "a [-e3X]", "a [-e3X]", "a [-e3X]"},
       0},
      {"a request between failures starts the count again",
       {{5, child("a")}},
       "a 2 9\na 1 99 write scripted_child r\na 2 9\n",
       0,
       {"a [-e0X]", "a [-e3X]", "a [-e3X]", "r", "a [-e3X]", "a [-e3X]", "a [-e3X]"},
       0},
      {"the item reached keeps failing: the whole choice stops",
       {{5, child("a")}, {7, child("b")}},
       "a 1 7\nb 10 8\n",
       0,
       {"a [-e0X]", "b [-e1X]", "b [-e3X]", "b [-e3X]"},
       run_stopped},
      {"two levels down",
       {{5, child("a")}, {7, child("b")}, {8, child("c")}},
       "a 1 7\nb 1 8\nc 10 0 signal 15\n",
       0,
       {"a [-e0X]", "b [-e1X]", "c [-e1X]", "c [-e3X]", "c [-e3X]"},
       run_stopped},
  };
  run_timed_cases(cases);
}

TEST(SecondInterrupt, CountsOnlyASecondOneWithinTheWindow) {
  const struct {
    std::vector<int64_t> at;  // when each Ctrl+C came
    std::vector<int> second;  // what second_interrupt said of each
  } cases[] = {
      {{0}, {0}},
      {{5, 5}, {0, 1}},
      {{0, run_interrupt_window_us}, {0, 1}},
      {{0, run_interrupt_window_us + 1}, {0, 0}},
      // Each one starts the window afresh: a late one is a first one again.
      {{0, 3000000, 4000000}, {0, 0, 1}},
      {{-5000000, -4000000}, {0, 1}},  // any clock, however far from 0
  };
  for (const auto& c : cases) {
    int64_t last = run_no_interrupt;
    std::vector<int> got;
    for (int64_t t : c.at) got.push_back(second_interrupt(&last, t));
    EXPECT_EQ(c.second, got) << testing::PrintToString(c.at);
  }
}

// One Ctrl+C ends the step it lands in; a second one within two seconds ends the whole choice,
// at any depth and in any kind of run: the chain's items, a request, a plain item reached.
TEST_F(Runner, ASecondCtrlCWithinTwoSecondsEndsTheChoice) {
  const std::vector<timed_case> cases = {
      {"a status-1 loop one level down",
       {{5, child("a")}, {1, child("b")}},
       "a 100 1\nb 3 1\nb 1 0 signal 2\nb 3 1\nb 1 0 signal 2\n",
       1000,
       {"a [-e0X]", "b [-e1X]", "b [-e3X]", "b [-e3X]", "b [-e3X]", "a [-e3X]", "b [-e1X]",
        "b [-e3X]", "b [-e3X]", "b [-e3X]"},
       run_interrupted_twice},
      {"5 and 7 handing over to each other",
       {{5, child("a")}, {7, child("b")}},
       "a 100 7\nb 2 5\nb 2 0 signal 2\nb 100 5\n",
       1000,
       {"a [-e0X]", "b [-e1X]", "a [-e1X]", "b [-e1X]", "a [-e1X]", "b [-e1X]", "a [-e3X]",
        "b [-e1X]"},
       run_interrupted_twice},
      {"the second exactly two seconds after the first",
       {{5, child("a")}, {7, child("b")}},
       "a 3 7\nb 2 0 signal 2\n",
       500000,  // b ends, a starts and ends, b starts and ends: four looks of the clock
       {"a [-e0X]", "b [-e1X]", "a [-e3X]", "b [-e1X]"},
       run_interrupted_twice},
      {"just over two seconds: each Ctrl+C only ends its step",
       {{5, child("a")}, {7, child("b")}},
       "a 3 7\nb 2 0 signal 2\n",
       500001,
       {"a [-e0X]", "b [-e1X]", "a [-e3X]", "b [-e1X]", "a [-e3X]", "b [-e1X]", "a [-e3X]"},
       0},
      {"in a request",
       {{5, child("a")}},
       "a 100 99 write scripted_child r\nr 2 0 signal 2\n",
       1000,
       {"a [-e0X]", "r", "a [-e3X]", "r"},
       run_interrupted_twice},
      {"in a plain item reached",
       {{5, child("a")}, {150, child("p")}},
       "a 100 150\np 2 0 signal 3\n",
       1000,
       {"a [-e0X]", "p", "a [-e3X]", "p"},
       run_interrupted_twice},
      {"one in the item reached, one in the chosen item",
       {{5, child("a")}, {7, child("b")}},
       "a 1 7\na 1 0 signal 2\nb 1 0 signal 2\n",
       1000,
       {"a [-e0X]", "b [-e1X]", "a [-e3X]"},
       run_interrupted_twice},
  };
  run_timed_cases(cases);
}

// A choice that went wrong leaves words for the menu: the item and what happened to it.
TEST_F(Runner, AChoiceThatWentWrongLeavesANotice) {
  ASSERT_EQ(0, chdir(dir.c_str()));
  write_file(dir + "/not-runnable", "#!/bin/sh\n");
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> items;  // items[0] is chosen
    const char* plan;
    const char* notice;
  } cases[] = {
      {"a plain item that cannot start",
       {{100, "no_such_program_anywhere"}},
       "",
       "Backup: cannot start: No such file or directory"},
      {"a chain-aware item that cannot start",
       {{5, "no_such_program_anywhere"}},
       "",
       "Backup: cannot start: No such file or directory"},
      {"a file that cannot be run",
       {{100, "./not-runnable"}},
       "",
       "Backup: cannot start: Permission denied"},
      {"a plain item that fails", {{100, child("p")}}, "p 1 3\n", "Backup: ended with status 3"},
      {"a plain item ended by a signal",
       {{100, child("p")}},
       "p 1 0 signal 9\n",
       "Backup: ended by signal 9"},
      {"a chain-aware item ended by a signal, run again",
       {{5, child("a")}},
       "a 1 0 signal 15\n",
       "Backup: ended by signal 15"},
      {"the item reached cannot start",
       {{5, child("a")}, {7, "no_such_program_anywhere"}},
       "a 1 7\n",
       "Item 7: cannot start: No such file or directory"},
      {"a request that cannot start",
       {{5, child("a")}},
       "a 1 99 write no_such_program_anywhere\n",
       "Backup: its request cannot start: No such file or directory"},
      {"a request that fails",
       {{5, child("a")}},
       "a 1 99 write scripted_child r\nr 1 4\n",
       "Backup: its request ended with status 4"},
      {"the shell stops the choice",
       {{5, child("a")}},
       "a 10 7\n",
       "Backup: stopped after 3 fast failures (status 7)"},
      {"stopped, the last failure a signal",
       {{5, child("a")}},
       "a 2 7\na 10 0 signal 6\n",
       "Backup: stopped after 3 fast failures (signal 6)"},
      {"a chain-aware status is an instruction, not a failure", {{5, child("a")}}, "a 1 42\n", ""},
      {"Ctrl+C is the user's", {{100, child("p")}}, "p 1 0 signal 2\n", ""},
      {"a plain item that ran well", {{100, child("p")}}, "", ""},
  };
  clock_step_us = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir + "/log").c_str());
    write_file(shell.exchange_path, "");
    plan(c.plan);
    test_ring ring(c.items, {"Backup"});
    std::string notice = "left from before";
    choose(&ring.items[0], stepping_clock, &notice);
    EXPECT_EQ(c.notice, notice);
  }
}

// With a trace, every program run leaves one line: the item, the program word, the digit, how
// it ended and what the shell did next.
TEST_F(Runner, TheTraceTellsEveryRun) {
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> items;  // items[0] is chosen
    std::vector<std::string> labels;
    const char* plan;
    lines expected;
  } cases[] = {
      {"a hand-over and a request",
       {{5, child("a")}, {7, child("b")}},
       {"Hand over", "Target"},
       "a 1 7\na 1 99 write scripted_child r one\n",
       {"item 5 \"Hand over\" scripted_child -e0: status 7; hand over to item 7",
        "item 7 \"Target\" scripted_child -e1: status 0; back to item 5",
        "item 5 \"Hand over\" scripted_child -e3: status 99; run the request",
        "request of item 5 \"Hand over\" scripted_child r one: status 0; run again with digit 3",
        "item 5 \"Hand over\" scripted_child -e3: status 0; back to the menu"}},
      {"a stop",
       {{5, child("a")}},
       {"Crasher"},
       "a 10 7\n",
       {"item 5 \"Crasher\" scripted_child -e0: status 7; no item has that id: run again with "
        "digit 3",
        "item 5 \"Crasher\" scripted_child -e3: status 7; no item has that id: run again with "
        "digit 3",
        "item 5 \"Crasher\" scripted_child -e3: status 7; stop the choice: 3 fast failures"}},
      {"a program that cannot start",
       {{100, "no_such_program_anywhere now"}},
       {"Backup"},
       "",
       {"item 100 \"Backup\" no_such_program_anywhere: cannot start: No such file or directory; "
        "back to the menu"}},
      {"its own id, no request, a signal, Ctrl+C twice",
       {{5, child("a")}, {150, child("p")}},
       {"Caf\x82"},
       "a 1 5\na 1 99\na 1 0 signal 15\na 1 150\np 1 0 signal 2\na 1 0 signal 2\n",
       {"item 5 \"Café\" scripted_child -e0: status 5; its own id: run again with digit 3",
        "item 5 \"Café\" scripted_child -e3: status 99; no request to read: run again with digit 2",
        "item 5 \"Café\" scripted_child -e2: signal 15; run again with digit 3",
        "item 5 \"Café\" scripted_child -e3: status 150; hand over to item 150",
        "item 150 \"\" scripted_child: interrupted (Ctrl+C or Ctrl+\\); back to item 5",
        "item 5 \"Café\" scripted_child -e3: interrupted (Ctrl+C or Ctrl+\\); stop the choice: "
        "Ctrl+C twice"}},
  };
  clock_step_us = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir + "/log").c_str());
    write_file(shell.exchange_path, "");
    plan(c.plan);
    test_ring ring(c.items, c.labels);
    std::string path = dir + "/trace";
    std::remove(path.c_str());
    trace_sink trace;
    ASSERT_EQ(1, trace_sink_open(&trace, path.c_str()));
    choose(&ring.items[0], stepping_clock, nullptr, &trace);
    trace_sink_close(&trace);
    lines got;
    std::istringstream in(read_file(path));
    for (std::string line; std::getline(in, line);) {
      // "2027-01-03 15:22:06.123 " and the line.
      ASSERT_GT(line.size(), 24u);
      EXPECT_EQ(':', line[13]) << line;
      EXPECT_EQ('.', line[19]) << line;
      got.push_back(line.substr(24));
    }
    EXPECT_EQ(c.expected, got);
  }
}

// What one choice leaves is not the next one's: its chain digit starts at 0 again, and the bell
// that followed a program that could not start does not ring after one that ran.
TEST_F(Runner, EachChoiceFromTheMenuStartsAfresh) {
  shell.work_buffer = static_cast<unsigned char*>(std::malloc(work_buffer_size));
  test_ring ring({{5, child("a")}, {7, child("b")}, {6, child("d")}, {100, "no_such_program"}});
  plan("a 1 7\n");
  // Item 5 hands over to 7; then item 6; then the missing program; then item 6 again.
  test_console_start(
      {key_enter, key_end, key_up, key_enter, key_end, key_enter, key_end, key_up, key_enter});
  main_loop(&ring.items[0]);
  EXPECT_EQ((lines{"a [-e0X]", "b [-e1X]", "a [-e3X]", "d [-e0X]", "d [-e0X]"}), log());
  EXPECT_EQ(1, test_console.beeps) << "one bell, after the missing program only";
}

// SIGTERM sent to the shell while a child runs: the child gets it once, and when the child has
// ended the shell removes the exchange file and ends by the same signal.
TEST_F(Runner, TerminationWhileAChildRunsIsPassedOn) {
  plan("t 1 0 term\n");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    install_signal_handlers();
    run_line("scripted_child t");
    _exit(3);  // not reached: the shell ends by the signal
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ((lines{"t", "t: got-TERM"}), log());
  EXPECT_NE(0, access(shell.exchange_path.c_str(), F_OK)) << "exchange file left behind";
}

}  // namespace

// The example suite walked through its hand-over: item 12 hands over to item 13, which leaves a
// request; the programs' output, with standard input at its end, shows the order.
TEST_F(Runner, ExampleSuiteHandsOverAndRequests) {
  const std::string examples = VZ_SOURCE_DIR "/examples";
  setenv("PATH", (std::string(VZ_BUILD_DIR) + ":" + examples + ":" + old_path).c_str(), 1);
  test_ring ring({{11, "demo-hello"}, {12, "demo-handover"}, {13, "demo-request"}});
  std::string out_path = dir + "/out";
  int saved_in = dup(0), saved_out = dup(1);
  int null_in = open("/dev/null", O_RDONLY);
  int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_TRUE(saved_in >= 0 && saved_out >= 0 && null_in >= 0 && out >= 0);
  std::fflush(stdout);
  dup2(null_in, 0);
  dup2(out, 1);
  choose(&ring.items[1]);
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  for (int fd : {saved_in, saved_out, null_in, out}) close(fd);
  std::string text = read_file(out_path);
  size_t at = 0;
  for (const char* step :
       {"demo-handover: first run (digit 0)", "demo-request: asking", "Started as a plain command",
        "demo-request: the request has run (digit 3)", "demo-handover: back again (digit 3)"}) {
    size_t found = text.find(step, at);
    ASSERT_NE(std::string::npos, found) << step << " missing after byte " << at << " in:\n" << text;
    at = found;
  }
}
