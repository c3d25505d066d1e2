// vurudoza-pause on a real pseudo-terminal: the command's status and words passed through, the
// prompt held until Enter, keys typed ahead kept, and a command that cannot be started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "process_run.h"
#include "pty_harness.h"

namespace {

const std::string pause_binary = VZ_BUILD_DIR "/vurudoza-pause";
constexpr char prompt[] = "Press Enter to return to the menu";

// Runs a POSIX shell script in the pseudo-terminal; $P names vurudoza-pause.
void start_script(pty_session* s, const std::string& script) {
  pty_options o;
  o.program = "/bin/sh";
  o.args = {"-c", script};
  o.env = {"P=" + pause_binary};
  ASSERT_EQ(0, pty_start(s, o));
}

}  // namespace

TEST(Pause, PassesTheWordsAndTheStatusThroughAndWaitsForEnter) {
  static const struct {
    const char* name;
    const char* command;  // what follows "$P"
    const char* shows;    // what the command printed
    int status;
    int signal;
  } cases[] = {
      {"words as given, the -e word last and untouched",
       "sh -c 'printf \"<%s>\" \"$@\"; echo; exit 7' sh \"a  b\" '' -e3/tmp/dir with/vzAbc123",
       "<a  b><><-e3/tmp/dir><with/vzAbc123>", 7, 0},
      {"status 0", "echo plain", "plain", 0, 0},
      {"a status above 127", "sh -c 'exit 200'", "", 200, 0},
      {"ended by a signal: ends by the same one", "sh -c 'echo dying; kill -TERM $$'", "dying", -1,
       SIGTERM},
  };
  for (const auto& c : cases) {
    pty_session s;
    start_script(&s, std::string("exec \"$P\" ") + c.command);
    ASSERT_TRUE(pty_wait_text(&s, prompt)) << c.name << "\n" << pty_screen(&s);
    EXPECT_TRUE(pty_wait_text(&s, c.shows)) << c.name << "\n" << pty_screen(&s);
    // Nothing typed yet: it must still be waiting.
    EXPECT_FALSE(pty_wait_exit(&s, 300)) << c.name;
    pty_send(&s, "\r");
    ASSERT_TRUE(pty_wait_exit(&s)) << c.name << "\n" << pty_screen(&s);
    EXPECT_EQ(c.status, pty_exit_code(&s)) << c.name;
    EXPECT_EQ(c.signal, pty_exit_signal(&s)) << c.name;
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes)) << c.name;
  }
}

// Enter typed while the command still runs answers the prompt; what follows it stays queued
// for the next reader. Cooked, or raw where the command left the terminal so.
TEST(Pause, EnterTypedAheadAnswersThePromptAndTheRestIsLeft) {
  static const struct {
    const char* name;
    const char* command;  // what follows "$P"
    const char* typed;    // sent at once, before anything reads
    const char* ready;    // shown once the command reads the terminal itself
    const char* more;     // sent then, while the command still runs
  } cases[] = {
      {"cooked: Enter arrives as a line feed", "sh -c 'read l; echo \"cmd:$l\"'", "first\r\rrest\r",
       "cmd:first", ""},
      {"raw: Enter arrives as a carriage return",
       "sh -c 'stty raw -echo; echo ready; dd bs=1 count=1 2>/dev/null'", "", "ready", "x\rrest\n"},
  };
  for (const auto& c : cases) {
    pty_session s;
    start_script(&s, std::string("\"$P\" ") + c.command +
                         "; st=$?; stty sane; echo \"st=$st\"; read r; echo \"outer:$r\"");
    pty_send(&s, c.typed);
    ASSERT_TRUE(pty_wait_text(&s, c.ready)) << c.name << "\n" << pty_screen(&s);
    pty_send(&s, c.more);
    ASSERT_TRUE(pty_wait_text(&s, "outer:rest")) << c.name << "\n" << pty_screen(&s);
    EXPECT_TRUE(pty_wait_text(&s, "st=0")) << c.name;
    ASSERT_TRUE(pty_wait_exit(&s)) << c.name;
    EXPECT_EQ(0, pty_exit_code(&s)) << c.name;
  }
}

// The prompt begins a line of its own wherever the command left the cursor, and the command's
// output stays as it was written; an output that ended its line gets no empty line after it.
TEST(Pause, ThePromptBeginsALineOfItsOwn) {
  const std::string full(80, 'w');
  const struct {
    const char* name;
    std::string script;             // the command given to $P
    std::vector<std::string> rows;  // the screen's first rows; the prompt's is the last
    const char* term = "xterm";     // TERM for vurudoza-pause
  } cases[] = {
      {"output without a line end", "printf hello", {"hello", prompt}},
      {"output with one", "echo hello", {"hello", prompt}},
      {"no output", "true", {prompt}},
      {"through a pipe", "sh -c 'printf hello | cat'", {"hello", prompt}},
      {"a whole row without a line end", "printf " + full, {full, prompt}},
      {"a line left raw: a line feed without the return",
       "sh -c 'stty raw; printf \"ab\\ncd\"; stty sane'",
       {"ab", "  cd", prompt}},
      {"a width of 0: a line end", "sh -c 'stty cols 0; printf hello'", {"hello", prompt}},
      // A terminal that does not wrap, or one terminfo does not know: a line end, never blanks
      // that might not reach the next line, so an ended line gets an empty one after it.
      {"vt52, which does not wrap", "echo hello", {"hello", "", prompt}, "vt52"},
      {"vt52, output without a line end", "printf hello", {"hello", prompt}, "vt52"},
      {"a terminal terminfo does not know",
       "echo hello",
       {"hello", "", prompt},
       "no-such-terminal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pty_session s;
    start_script(&s, std::string("TERM=") + c.term + " exec \"$P\" " + c.script);
    ASSERT_TRUE(pty_wait_text(&s, prompt)) << pty_screen(&s);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      std::string row = pty_row(&s, static_cast<int>(r));
      EXPECT_EQ(c.rows[r], row.substr(0, row.find_last_not_of(' ') + 1)) << pty_screen(&s);
    }
    pty_send(&s, "\r");
    ASSERT_TRUE(pty_wait_exit(&s));
  }
}

TEST(Pause, CommandThatCannotStartGetsOneLineStatus127AndThePrompt) {
  pty_session s;
  start_script(&s, "exec \"$P\" no-such-program-here arg");
  ASSERT_TRUE(pty_wait_text(&s, prompt)) << pty_screen(&s);
  EXPECT_EQ("vurudoza-pause: cannot run no-such-program-here: No such file or directory",
            pty_row(&s, 0).substr(0, 74))
      << pty_screen(&s);
  EXPECT_NE(std::string::npos, pty_row(&s, 1).find(prompt)) << pty_screen(&s);
  EXPECT_FALSE(pty_wait_exit(&s, 300));
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(127, pty_exit_code(&s));
}

// Ctrl+\ is the command's, not vurudoza-pause's: typed while the command runs it ends the
// command, and the prompt still comes; typed at the prompt it does nothing. vurudoza-pause then
// ends by the command's signal, but leaves no core file of its own, even where cores are allowed.
TEST(Pause, CtrlBackslashIsTheCommandsAndNoCoreIsLeftOfItsOwn) {
  std::string dir = make_temp_dir();
  pty_session s;
  start_script(&s, "cd '" + dir + "' && ulimit -c unlimited && exec \"$P\" sh -c 'read x'");
  // Until the command waits for its line.
  ASSERT_TRUE(pty_wait_until(&s, [&] {
    std::vector<pid_t> command = process_children(s.pid);
    return command.size() == 1 && process_state(command[0]) == 'S';
  }));
  pty_send(&s, "\x1c");
  ASSERT_TRUE(pty_wait_text(&s, prompt)) << pty_screen(&s);
  pty_send(&s, "\x1c");
  EXPECT_FALSE(pty_wait_exit(&s, 300)) << "Ctrl+\\ at the prompt ended it";
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
  EXPECT_EQ(SIGQUIT, pty_exit_signal(&s));
  EXPECT_FALSE(WCOREDUMP(s.wait_status)) << "a core of its own";
  remove_tree(dir);
}

// Inside a chain the shell sets VURUDOZA_CHAIN=1: the program of the chain comes next, not the
// menu, and the prompt says so. Any other value, or none, is the menu's.
TEST(Pause, InsideAChainThePromptDoesNotPromiseTheMenu) {
  static const struct {
    const char* setting;  // "VURUDOZA_CHAIN=..." or "VURUDOZA_CHAIN" to remove it
    const char* prompt;
  } cases[] = {{"VURUDOZA_CHAIN=1", "Press Enter to go on"},
               {"VURUDOZA_CHAIN=0", prompt},
               {"VURUDOZA_CHAIN=", prompt},
               {"VURUDOZA_CHAIN", prompt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    pty_session s;
    pty_options o;
    o.program = pause_binary;
    o.args = {"true"};
    o.env = {c.setting};
    ASSERT_EQ(0, pty_start(&s, o));
    ASSERT_TRUE(pty_wait_text(&s, c.prompt)) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, pty_screen(&s).find(c.prompt == prompt ? "go on" : "menu"));
    pty_send(&s, "\r");
    ASSERT_TRUE(pty_wait_exit(&s));
    EXPECT_EQ(0, pty_exit_code(&s));
  }
}
