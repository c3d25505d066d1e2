// The shell as a job of an interactive bash, started directly or through a wrapper (sh -c, make,
// a kiosk script, su): Ctrl+Z at the menu or in a program stops the whole job and fg brings it
// back; Ctrl+C and Ctrl+\ in a program reach the program alone; a login shell never stops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell_session.h"

namespace {

constexpr char menu_text[] =
    "5 \"Alpha\" \"scripted_child a\"\n6 \"Beta\" \"scripted_child b\"\n0 \"Gamma\"\n";

// How the shell is started from bash, and what the wrapper prints once the shell has ended,
// which only a wrapper that survived can print.
struct wrapper {
  const char* name;
  const char* command;
  const char* after;
};

// Whatever is being tested is also tried with the shell leading its own job, as bash starts it.
std::vector<wrapper> wrappers() {
  std::vector<wrapper> all = {
      {"started by bash itself", "\"$VZ\" menu.asc", ""},
      {"sh -c", "sh -c '\"$VZ\" menu.asc; echo back=$?'", "back=0"},
      {"make", "make -s run", "back=0"},
      {"a kiosk script", "sh ./kiosk", "back=0"},
  };
  // su (not as a login) keeps the environment and the directory; only root may use it here.
  if (geteuid() == 0 && access("/usr/bin/su", X_OK) == 0)
    all.push_back({"su", "su -s \"$VZ\" root -c menu.asc", ""});
  return all;
}

struct JobControl : ShellSession {
  void SetUp() override {
    ShellSession::SetUp();
    write_file(dir + "/Makefile", "run:\n\t\"$(VZ)\" menu.asc; echo back=$$?\n");
    write_file(dir + "/kiosk", "\"$VZ\" menu.asc\necho back=$?\n");
  }

  // Types the wrapper's command line and waits for the menu.
  bool start_menu(const wrapper& w) { return run_at_prompt(w.command) && wait_menu("Alpha"); }

  // bash reports the job stopped and shows its prompt: the terminal is the user's again.
  bool job_stopped(size_t mark) {
    return wait_output("Stopped", mark) &&
           pty_wait_until(&s, [&] { return s.output.ends_with("$ "); });
  }

  // Starts bash, the wrapper in it and the menu, then types Ctrl+Z: true once bash has the
  // terminal back with the job stopped.
  bool stopped_at_menu(const wrapper& w) {
    start_bash();
    if (!start_menu(w)) return false;
    size_t mark = s.output.size();
    pty_send(&s, "\x1a");
    return job_stopped(mark);
  }

  // Escape leaves the shell and the wrapper goes on: what it prints after the shell comes after
  // the mark, and then bash's prompt.
  void leave(const wrapper& w, size_t mark) {
    pty_send(&s, "\x1b");
    EXPECT_TRUE(wait_output(w.after, mark)) << pty_screen(&s);
    EXPECT_TRUE(run_at_prompt("exit"));
    EXPECT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
    EXPECT_EQ(std::vector<std::string>{}, exchange_files());
  }
};

}  // namespace

// Ctrl+Z at the menu stops the shell and whatever started it: bash reports the job stopped and
// takes the terminal back; fg brings the menu back, drawn anew and taking keys.
TEST_F(JobControl, CtrlZAtTheMenuStopsTheWholeJobAndFgBringsItBack) {
  write_menu(menu_text);
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(stopped_at_menu(w)) << pty_screen(&s);
    size_t mark = s.output.size();
    ASSERT_TRUE(run_at_prompt("fg"));
    ASSERT_TRUE(wait_output("Gamma", mark)) << "not redrawn after fg";
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    pty_send(&s, "\x1b[B");
    EXPECT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 6, 50) == 0x70; }));
    leave(w, mark);
  }
}

// Continued in the background (bg), the job stops again as soon as the shell wants its
// terminal, and fg brings it back.
TEST_F(JobControl, BgStopsTheJobAgainUntilFg) {
  write_menu(menu_text);
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(stopped_at_menu(w)) << pty_screen(&s);
    size_t mark = s.output.size();
    ASSERT_TRUE(run_at_prompt("bg"));
    // Told at once (bash -b), below the prompt that bash is still reading a line at.
    ASSERT_TRUE(wait_output("Stopped", mark)) << pty_screen(&s);
    mark = s.output.size();
    pty_send(&s, "fg\r");
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    leave(w, mark);
  }
}

// Ctrl+C and Ctrl+\ typed while a program runs end the program alone: its step ends, the menu
// comes back, and the wrapper is still there to go on after the shell.
TEST_F(JobControl, CtrlCAndCtrlBackslashInAProgramReachItAlone) {
  for (const char* key : {"\x03", "\x1c"}) {
    for (const wrapper& w : wrappers()) {
      SCOPED_TRACE(testing::Message() << w.name << (key[0] == 3 ? " Ctrl+C" : " Ctrl+\\"));
      unlink(log_path.c_str());
      write_menu(menu_text, "a 1 0 readline\n");
      start_bash();
      ASSERT_TRUE(start_menu(w)) << pty_screen(&s);
      size_t mark = s.output.size();
      pty_send(&s, "\r");
      ASSERT_TRUE(wait_log("a [-e0") && pty_wait_until(&s, [&] { return terminal_cooked(s); }));
      pty_send(&s, key);
      ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
      EXPECT_EQ(std::string::npos, log().find("a: read=")) << log();
      leave(w, mark);
    }
  }
}

// Ctrl+Z while a program runs stops the program and the job with it (an editor that stops its
// own group does the same); fg lets the program go on where it was: it reads its line.
TEST_F(JobControl, CtrlZInAProgramStopsTheJobAndFgLetsTheProgramGoOn) {
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    unlink(log_path.c_str());
    write_menu(menu_text, "a 1 0 readline\n");
    start_bash();
    ASSERT_TRUE(start_menu(w)) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("a [-e0") && pty_wait_until(&s, [&] { return terminal_cooked(s); }));
    size_t mark = s.output.size();
    pty_send(&s, "\x1a");
    ASSERT_TRUE(job_stopped(mark)) << pty_screen(&s);
    mark = s.output.size();
    ASSERT_TRUE(run_at_prompt("fg"));
    // bash gives the terminal its cooked modes back only once it has read its own line.
    ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }));
    pty_send(&s, "typed after fg\r");
    ASSERT_TRUE(wait_log("a: read=typed after fg\n")) << log() << pty_screen(&s);
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    leave(w, mark);
  }
}

// A login shell (its name begins with -) has no shell above it to go back to: Ctrl+Z does
// nothing at the menu, and a program it stops goes on at once. Under bash, started as a login
// shell by name, and under su -l.
TEST_F(JobControl, LoginShellNeverStops) {
  std::vector<wrapper> logins = {
      {"named as a login shell", "(exec -a -vurudoza \"$VZ\" menu.asc); echo back=$?", "back=0"},
      {"named so below a wrapper", "bash -c '(exec -a -vurudoza \"$VZ\" menu.asc); echo back=$?'",
       "back=0"},
      // With no arguments at all: the default menu.
      {"named so, with no arguments", "(exec -a -vurudoza \"$VZ\"); echo back=$?", "back=0"}};
  // su -l starts a login shell, in su's process group, with a fresh environment; bash stands in
  // for the login shell only to keep the directory and name the shell as su would.
  if (geteuid() == 0 && access("/usr/bin/su", X_OK) == 0)
    logins.push_back({"su -l",
                      "su -l -s /bin/bash -c \"cd '$PWD' && exec -a -vurudoza '$VZ' menu.asc\" "
                      "root; echo back=$?",
                      "back=0"});
  // The program is named whole and given its log and plan itself, for su -l's environment.
  std::string child = dir + "/child";
  write_file(child, "#!/bin/sh\nVZ_CHILD_LOG='" + log_path + "' VZ_CHILD_PLAN='" + dir +
                        "/plan' exec '" + test_programs_dir + "/scripted_child' a \"$@\"\n");
  ASSERT_EQ(0, chmod(child.c_str(), 0755));
  for (const wrapper& w : logins) {
    SCOPED_TRACE(w.name);
    unlink(log_path.c_str());
    write_menu("5 \"Alpha\" \"" + child + "\"\n0 \"Gamma\"\n", "a 1 0 readline\n");
    write_file(dir + "/vurudoza.asc", read_file(dir + "/menu.asc"));
    start_bash();
    ASSERT_TRUE(start_menu(w)) << pty_screen(&s);
    size_t mark = s.output.size();
    pty_send(&s, "\x1a\x1b[B");
    ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 6, 50) == 0x70; }))
        << "the menu stopped taking keys: " << pty_screen(&s);
    pty_send(&s, "\x1b[A\r");
    ASSERT_TRUE(wait_log("a [-e0") && pty_wait_until(&s, [&] { return terminal_cooked(s); }));
    pty_send(&s, "\x1a");
    pty_send(&s, "typed after Ctrl+Z\r");
    ASSERT_TRUE(wait_log("a: read=")) << log() << pty_screen(&s);
    EXPECT_NE(std::string::npos, log().find("typed after Ctrl+Z")) << log();
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, s.output.find("Stopped", mark)) << "the job stopped";
    leave(w, mark);
  }
}
