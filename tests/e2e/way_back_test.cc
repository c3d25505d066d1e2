// Loops a user can always leave, and failures that leave words: two Ctrl+C end any chain, a
// stopped choice keeps its program's last words until a key, the menu names what went wrong on
// a line of its own, and a trace tells each run, never on the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "shell_session.h"

namespace {

struct WayBack : ShellSession {
  // A script in dir that logs its name and then does what body says.
  std::string script(const std::string& name, const std::string& body) {
    std::string path = dir + "/" + name;
    write_file(path, "#!/bin/sh\necho " + name + " >> \"$VZ_CHILD_LOG\"\n" + body + "\n");
    EXPECT_EQ(0, chmod(path.c_str(), 0755));
    return path;
  }
  size_t runs() const {
    std::string text = log();
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }
  // Until the chain has run at least n programs.
  bool wait_runs(size_t n) {
    return pty_wait_until(&s, [&] { return runs() >= n; });
  }
  // The lines of the shell's trace that say where the Ctrl+C went: all but the runs again.
  std::string trace_tail() const {
    std::istringstream in(read_file(dir + "/trace"));
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.find("run again") == std::string::npos) out += line + "\n";
    return out;
  }
  void start_traced() {
    pty_options o = options();
    o.env.push_back("VURUDOZA_TRACE=" + dir + "/trace");
    start(o);
  }
  // Two Ctrl+C half a second apart while the chain runs: the menu comes back and nothing more
  // of the chain runs.
  void two_interrupts_end_the_chain(const std::string& label) {
    pty_send(&s, "\x03");
    pty_pump(&s, 500);
    pty_send(&s, "\x03");
    ASSERT_TRUE(wait_menu(label)) << pty_screen(&s) << trace_tail();
    size_t ran = runs();
    pty_pump(&s, 500);
    EXPECT_EQ(ran, runs()) << "the chain went on behind the menu";
    EXPECT_EQ(std::string::npos, pty_row(&s, 23).find_first_not_of(' ')) << pty_screen(&s);
    escape_ends_cleanly();
  }
};

}  // namespace

// A program that fails with status 1 has item 1 run, and item 1's program fails with its own id
// for ever: one Ctrl+C only goes back one level, the second ends the whole choice.
TEST_F(WayBack, TwoCtrlCEndAStatusOneLoop) {
  write_menu("5 \"Start\" \"scripted_child a\"\n1 \"Fails\" \"scripted_child b\"\n",
             "a 100000 1\nb 100000 1\n");
  start_traced();
  ASSERT_TRUE(wait_menu("Start"));
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_runs(20)) << log();
  two_interrupts_end_the_chain("Start");
}

// Two items that hand over to each other, each run slow enough never to count as a fast
// failure, nest deeper and deeper: two Ctrl+C end the whole choice.
TEST_F(WayBack, TwoCtrlCEndTwoItemsHandingOverToEachOther) {
  std::string five = script("five", "sleep 0.25; exit 7");
  std::string seven = script("seven", "sleep 0.25; exit 5");
  write_menu("5 \"Five\" \"" + five + "\"\n7 \"Seven\" \"" + seven + "\"\n");
  start_traced();
  ASSERT_TRUE(wait_menu("Five"));
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_runs(3)) << log();
  two_interrupts_end_the_chain("Five");
}

// On a terminal of 80x24: a stopped choice's last words stay, with a line below them, until a
// key; the menu then comes back as it always looks, with the notice on the row below the
// picture, which the next key takes away before it does what it always does.
TEST_F(WayBack, AStoppedChoiceKeepsItsWordsAndTheMenuNamesIt) {
  std::string crasher = script("crasher", "echo 'crasher: cannot open database'; exit 7");
  write_menu("5 \"Crasher\" \"" + crasher + "\"\n100 \"Backup\" no_such_backup_program\n" +
             "0 \"Quit\"\n");
  pty_options o = options();
  o.rows = 24;
  start(o);
  ASSERT_TRUE(wait_menu("Crasher"));
  std::vector<std::string> menu_rows;
  for (int r = 0; r < 24; ++r) menu_rows.push_back(pty_row(&s, r));
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_text(&s, "press a key for the menu")) << pty_screen(&s);
  EXPECT_NE(std::string::npos, pty_screen(&s).find("crasher: cannot open database"))
      << pty_screen(&s);
  EXPECT_FALSE(pty_wait_text(&s, "Velmora", 300)) << "the menu came back over the words";
  pty_send(&s, "x");  // any key, and it does nothing at the menu
  ASSERT_TRUE(wait_menu("Crasher")) << pty_screen(&s);
  for (int r = 0; r < 23; ++r) EXPECT_EQ(menu_rows[r], pty_row(&s, r)) << "row " << r;
  const std::string notice = " Crasher: stopped after 3 fast failures (status 7)";
  EXPECT_EQ(notice + std::string(80 - notice.size(), ' '), pty_row(&s, 23));
  EXPECT_EQ(std::string::npos, pty_row(&s, 23).find("x")) << "the key reached the menu";
  // Down takes the notice away and moves the bar; Enter runs the plain item, which cannot start.
  pty_send(&s, "\x1b[B");
  ASSERT_TRUE(wait_menu("Backup", 6)) << pty_screen(&s);
  EXPECT_EQ(std::string(80, ' '), pty_row(&s, 23));
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_text(&s, "Backup: cannot start: No such file or directory"))
      << pty_screen(&s);
  EXPECT_TRUE(wait_menu("Crasher")) << pty_screen(&s);
  EXPECT_EQ(std::string::npos, pty_screen(&s).find("press a key")) << "held without a stop";
  escape_ends_cleanly();
}

// VURUDOZA_TRACE names a file: each run adds a line to it and nothing of it reaches the
// terminal. One that cannot be had is told once, on the first menu, and the shell goes on.
TEST_F(WayBack, TheTraceGoesToItsFileOnly) {
  write_menu("5 \"Hand\" \"scripted_child a\"\n7 \"Target\" \"scripted_child b\"\n", "a 1 7\n");
  std::string trace = dir + "/trace";
  write_file(trace, "an earlier session\n");
  pty_options o = options();
  o.env.push_back("VURUDOZA_TRACE=" + trace);
  start(o);
  ASSERT_TRUE(wait_menu("Hand"));
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("a [-e3"));
  ASSERT_TRUE(wait_menu("Hand"));
  escape_ends_cleanly();
  std::string text = read_file(trace);
  EXPECT_EQ(0u, text.find("an earlier session\n")) << text;
  for (const char* line : {"item 5 \"Hand\" scripted_child -e0: status 7; hand over to item 7\n",
                           "item 7 \"Target\" scripted_child -e1: status 0; back to item 5\n",
                           "item 5 \"Hand\" scripted_child -e3: status 0; back to the menu\n"})
    EXPECT_NE(std::string::npos, text.find(line)) << text;
  EXPECT_EQ(std::string::npos, s.output.find("hand over")) << "the trace reached the terminal";

  const struct {
    const char* what;
    std::string path;
    const char* told;
  } bad[] = {
      {"a missing directory", dir + "/no/such/dir/trace",
       " Trace off: No such file or directory: /"},
      {"a symbolic link", dir + "/link", " Trace off: a symbolic link: /"},
      {"a directory", dir, " Trace off: Is a directory: /"},
  };
  ASSERT_EQ(0, symlink(trace.c_str(), (dir + "/link").c_str()));
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    pty_options b = options();
    b.env.push_back("VURUDOZA_TRACE=" + c.path);
    start(b);
    ASSERT_TRUE(wait_menu("Hand"));
    EXPECT_EQ(0u, pty_row(&s, 23).find(c.told)) << pty_screen(&s);
    pty_send(&s, "\x1b[B");
    ASSERT_TRUE(wait_menu("Target", 6)) << pty_screen(&s);
    EXPECT_EQ(std::string(80, ' '), pty_row(&s, 23));
    // A choice that goes well brings the menu back without it: it is told once.
    size_t ran = log().size();
    pty_send(&s, "\r");
    ASSERT_TRUE(pty_wait_until(&s, [&] { return log().size() > ran; }));
    ASSERT_TRUE(wait_menu("Hand")) << pty_screen(&s);
    EXPECT_EQ(std::string(80, ' '), pty_row(&s, 23)) << "told more than once";
    escape_ends_cleanly();
  }
  EXPECT_EQ(3, static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1);
}
