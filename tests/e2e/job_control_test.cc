// The shell as a job of an interactive bash, started directly or through a wrapper (sh -c, make,
// a kiosk script, su): Ctrl+Z at the menu or in a program stops the whole job and fg brings it
// back; Ctrl+C and Ctrl+\ in a program reach the program alone; a login shell never stops, nor
// one whose starter ignores the stop; SIGTTIN and SIGTTOU sent from outside go as Ctrl+Z goes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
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

// The shell's own process among bash's session (bash leads it): the one running the shell's
// file. -1 when there is none.
pid_t shell_in_session(pid_t session) {
  pid_t found = -1;
  DIR* d = opendir("/proc");
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::string proc = "/proc/" + std::string(e->d_name);
    char exe[PATH_MAX] = {};
    ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0 || std::string(exe, static_cast<size_t>(n)) != shell_binary) continue;
    // The session is the sixth field, after the name in parentheses.
    std::string stat = read_file(proc + "/stat");
    size_t close = stat.rfind(')');
    int ppid = 0, pgrp = 0, sid = 0;
    char state = 0;
    if (close != std::string::npos &&
        std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &state, &ppid, &pgrp, &sid) == 4 &&
        sid == session)
      found = pid;
  }
  closedir(d);
  return found;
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

  // Starts bash, the wrapper in it and the menu, then Alpha's program, which follows plan:
  // true once the program has the terminal in cooked mode.
  bool program_running(const wrapper& w, const std::string& plan) {
    unlink(log_path.c_str());
    write_menu(menu_text, plan);
    start_bash();
    if (!start_menu(w)) return false;
    pty_send(&s, "\r");
    return wait_log("a [-e0") && pty_wait_until(&s, [&] { return terminal_cooked(s); });
  }

  // The shell has ended: bash ends on exit.
  void exit_bash() {
    EXPECT_TRUE(run_at_prompt("exit"));
    EXPECT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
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
  // At the menu Ctrl+Z, and SIGTTIN and SIGTTOU sent to the shell, do nothing: the menu goes on
  // taking keys. In a program Ctrl+Z stops it a moment, and it goes on at once to read its line.
  void expect_never_stops(const std::vector<wrapper>& starts) {
    // The program is named whole and given its log and plan itself, for su -l's environment.
    std::string child = dir + "/child";
    write_file(child, "#!/bin/sh\nVZ_CHILD_LOG='" + log_path + "' VZ_CHILD_PLAN='" + dir +
                          "/plan' exec '" + test_programs_dir + "/scripted_child' a \"$@\"\n");
    ASSERT_EQ(0, chmod(child.c_str(), 0755));
    for (const wrapper& w : starts) {
      SCOPED_TRACE(w.name);
      unlink(log_path.c_str());
      write_menu("5 \"Alpha\" \"" + child + "\"\n0 \"Gamma\"\n", "a 1 0 readline\n");
      write_file(dir + "/vurudoza.asc", read_file(dir + "/menu.asc"));  // for a start without one
      start_bash();
      ASSERT_TRUE(start_menu(w)) << pty_screen(&s);
      size_t mark = s.output.size();
      pty_send(&s, "\x1a\x1b[B");
      ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 6, 50) == 0x70; }))
          << "the menu stopped taking keys: " << pty_screen(&s);
      pid_t shell = shell_in_session(s.pid);
      ASSERT_GT(shell, 0);
      int bar = 6;
      for (int sig : {SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(sig);
        ASSERT_EQ(0, kill(shell, sig));
        pty_send(&s, bar == 6 ? "\x1b[A" : "\x1b[B");
        bar = bar == 6 ? 5 : 6;
        ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, bar, 50) == 0x70; }))
            << "the menu stopped taking keys: " << pty_screen(&s);
      }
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
  expect_never_stops(logins);
}

// A starter that ignores SIGTSTP (a kiosk script's trap "" TSTP) would not stop with the shell:
// the shell would stop alone while the starter kept the terminal. It is treated as a login
// shell is: nothing stops.
TEST_F(JobControl, StarterIgnoringTheStopNeverStops) {
  write_file(dir + "/kiosk-trap", "trap '' TSTP\n\"$VZ\" menu.asc\necho back=$?\n");
  expect_never_stops({
      {"sh -c with the stop ignored", "sh -c 'trap \"\" TSTP; \"$VZ\" menu.asc; echo back=$?'",
       "back=0"},
      {"a kiosk script ignoring the stop", "sh ./kiosk-trap", "back=0"},
      {"started by bash with the stop ignored",
       "(trap '' TSTP; exec \"$VZ\" menu.asc); echo back=$?", "back=0"},
  });
}

// SIGTTIN or SIGTTOU sent to the shell at the menu, its own group holding the terminal, stops
// the whole job as Ctrl+Z does, and fg brings the menu back; sent while a program runs, they are
// ignored as a SIGTSTP sent then is: the program goes on and the menu comes back after it.
TEST_F(JobControl, TtinAndTtouSentFromOutsideGoAsCtrlZGoes) {
  for (int sig : {SIGTTIN, SIGTTOU}) {
    for (const wrapper& w : wrappers()) {
      SCOPED_TRACE(testing::Message() << w.name << " signal " << sig);
      unlink(log_path.c_str());
      write_menu(menu_text, "a 1 0 readline\n");
      start_bash();
      ASSERT_TRUE(start_menu(w)) << pty_screen(&s);
      pid_t shell = shell_in_session(s.pid);
      ASSERT_GT(shell, 0);
      size_t mark = s.output.size();
      ASSERT_EQ(0, kill(shell, sig));
      ASSERT_TRUE(job_stopped(mark)) << pty_screen(&s);
      mark = s.output.size();
      ASSERT_TRUE(run_at_prompt("fg"));
      ASSERT_TRUE(wait_output("Gamma", mark)) << "not redrawn after fg";
      ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
      mark = s.output.size();
      pty_send(&s, "\r");
      ASSERT_TRUE(wait_log("a [-e0") && pty_wait_until(&s, [&] { return terminal_cooked(s); }));
      ASSERT_EQ(0, kill(shell, sig));
      pty_send(&s, "typed after the signal\r");
      ASSERT_TRUE(wait_log("a: read=typed after the signal\n")) << log() << pty_screen(&s);
      ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
      pty_send(&s, "\x1b[B");
      ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 6, 50) == 0x70; }))
          << "the menu stopped taking keys: " << pty_screen(&s);
      EXPECT_EQ(std::string::npos, s.output.find("Stopped", mark)) << "the job stopped";
      leave(w, mark);
    }
  }
}
namespace {

// How many times the process has gone to sleep of its own accord, from /proc; -1 if gone.
long times_slept(pid_t pid) {
  std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("voluntary_ctxt_switches:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 24);
}

// Until pid has ended (reaped, or a zombie its parent has yet to reap).
bool gone(pty_session* s, pid_t pid) {
  return pty_wait_until(s, [&] {
    char state = process_state(pid);
    return state == '?' || state == 'Z';
  });
}

}  // namespace

// However the shell ends under sh -c, the wrapper gets the terminal back: the next command of
// its script reads the line typed next. A wrapper left in the background would stop instead.
TEST_F(JobControl, EveryWayOutLetsTheWrapperReadItsNextLine) {
  write_menu(menu_text);
  static const struct {
    const char* name;
    const char* keys;
    int sig;
  } ways[] = {{"Escape", "\x1b", 0},    {"the Quit item", "g\r", 0}, {"SIGTERM", "", SIGTERM},
              {"SIGHUP", "", SIGHUP},   {"SIGINT sent", "", SIGINT}, {"SIGUSR1", "", SIGUSR1},
              {"a crash", "", SIGSEGV}, {"SIGABRT", "", SIGABRT}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    start_bash();
    ASSERT_TRUE(run_at_prompt("sh -c '\"$VZ\" menu.asc; read x; echo \"read=$x\"'"));
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    pid_t shell = shell_in_session(s.pid);
    ASSERT_GT(shell, 0);
    size_t mark = s.output.size();
    if (w.sig) {
      kill(shell, w.sig);
    } else {
      pty_send(&s, w.keys);
    }
    ASSERT_TRUE(gone(&s, shell)) << pty_screen(&s);
    ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); })) << pty_screen(&s);
    pty_send(&s, "next line\r");
    EXPECT_TRUE(wait_output("read=next line", mark)) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, s.output.find("Stopped", mark)) << pty_screen(&s);
    exit_bash();
  }
}

// Stopped from outside (kill -STOP to the job) while a program runs: bash takes the terminal,
// and fg gives it back to the job's group; when the program then ends, the shell takes the
// terminal from that group and the menu comes back.
TEST_F(JobControl, StoppedFromOutsideWhileAProgramRunsTheMenuComesBackAfterFg) {
  std::string child = std::string(test_programs_dir) + "/scripted_child";
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(program_running(w, "a 1 0 trap 10\n")) << log() << pty_screen(&s);
    std::vector<pid_t> jobs = process_children(s.pid);
    ASSERT_EQ(1u, jobs.size());
    pid_t program = running_below(child);
    ASSERT_GT(program, 0);
    size_t mark = s.output.size();
    kill(-jobs[0], SIGSTOP);  // the job's group, as kill -STOP %1 sends it
    ASSERT_TRUE(job_stopped(mark)) << pty_screen(&s);
    mark = s.output.size();
    ASSERT_TRUE(run_at_prompt("fg"));
    // The job's group holds the terminal again; the program ends.
    ASSERT_TRUE(pty_wait_until(&s, [&] { return tcgetpgrp(s.master) == jobs[0]; }));
    kill(program, SIGUSR1);
    ASSERT_TRUE(wait_log("a: got-10\n")) << log();
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    leave(w, mark);
  }
}

// Started in the background (cmd &), the shell leaves the terminal to bash, which goes on
// reading commands; fg brings the menu up.
TEST_F(JobControl, StartedInTheBackgroundTakesTheTerminalOnlyAtFg) {
  write_menu(menu_text);
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    start_bash();
    ASSERT_TRUE(run_at_prompt(std::string(w.command) + " &"));
    // Once the shell is stopped for want of the terminal (or, wrongly, has taken it).
    pid_t shell = -1;
    ASSERT_TRUE(pty_wait_until(&s, [&] {
      shell = shell_in_session(s.pid);
      return shell > 0 &&
             (process_state(shell) == 'T' || pty_screen(&s).find("Alpha") != std::string::npos);
    })) << pty_screen(&s);
    size_t mark = s.output.size();
    // bash may have told of the stop after its prompt: the line is typed without waiting for it.
    pty_send(&s, "echo still-$((6*7))\r");
    EXPECT_TRUE(wait_output("still-42", mark)) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, pty_screen(&s).find("Alpha")) << pty_screen(&s);
    mark = s.output.size();
    ASSERT_TRUE(run_at_prompt("fg"));
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    leave(w, mark);
  }
}

// Once a terminating signal has come the shell is on its way out: a Ctrl+Z typed while it
// gives its program the grace to end stops nothing, and the shell ends by the signal.
TEST_F(JobControl, CtrlZAfterATerminatingSignalStopsNothing) {
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(program_running(w, "a 1 0 ignore 15\n")) << log() << pty_screen(&s);
    pid_t shell = shell_in_session(s.pid);
    ASSERT_GT(shell, 0);
    size_t mark = s.output.size();
    kill(shell, SIGTERM);
    pty_send(&s, "\x1a");
    ASSERT_TRUE(gone(&s, shell)) << pty_screen(&s);
    ASSERT_TRUE(pty_wait_until(&s, [&] { return s.output.ends_with("$ "); })) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, s.output.find("Stopped", mark)) << pty_screen(&s);
    exit_bash();
  }
}

// A SIGSTOP sent to the program from outside is its sender's business: the shell and its job
// go on waiting, and once the sender continues the program it reads its line.
TEST_F(JobControl, AProgramStoppedFromOutsideStopsNothingElse) {
  std::string child = std::string(test_programs_dir) + "/scripted_child";
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(program_running(w, "a 1 0 readline\n")) << log() << pty_screen(&s);
    size_t mark = s.output.size();
    pid_t shell = shell_in_session(s.pid), program = running_below(child);
    ASSERT_GT(shell, 0);
    ASSERT_GT(program, 0);
    // The shell sleeps waiting for the program; once it has woken for the stop, seen it and
    // gone back to sleep, it has slept once more.
    ASSERT_TRUE(pty_wait_until(&s, [&] { return process_state(shell) == 'S'; }));
    long slept = times_slept(shell);
    kill(program, SIGSTOP);
    ASSERT_TRUE(pty_wait_until(&s,
                               [&] {
                                 return process_state(program) == 'T' &&
                                        process_state(shell) == 'S' && times_slept(shell) > slept;
                               }))
        << "shell state " << process_state(shell) << pty_screen(&s);
    kill(program, SIGCONT);
    pty_send(&s, "typed while stopped\r");
    ASSERT_TRUE(wait_log("a: read=typed while stopped\n")) << log() << pty_screen(&s);
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, s.output.find("Stopped", mark)) << pty_screen(&s);
    leave(w, mark);
  }
}

// A program that gave the terminal to a group of its own and then reads is stopped for it: the
// shell waits until that group is gone, then takes the terminal back and lets the program go
// on reading. Nothing of the job stops meanwhile.
TEST_F(JobControl, AProgramStoppedForReadingWaitsForTheGroupHoldingTheTerminal) {
  write_menu("150 \"Mess\" \"mode_leaver live read\"\n0 \"Gamma\"\n");
  for (const wrapper& w : wrappers()) {
    SCOPED_TRACE(w.name);
    unlink(log_path.c_str());
    start_bash();
    ASSERT_TRUE(run_at_prompt(w.command) && wait_menu("Mess")) << pty_screen(&s);
    size_t mark = s.output.size();
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("mode_leaver live read\n")) << log();
    pid_t program = running_below(std::string(test_programs_dir) + "/mode_leaver");
    ASSERT_GT(program, 0);
    ASSERT_TRUE(pty_wait_until(&s, [&] { return process_state(program) == 'T'; }))
        << "the program was never stopped for reading";
    pty_send(&s, "for the group\r");
    ASSERT_TRUE(wait_log("live: read=for the group\n")) << log() << pty_screen(&s);
    pty_send(&s, "for the program\r");
    ASSERT_TRUE(wait_log("mode_leaver: read=for the program\n")) << log() << pty_screen(&s);
    ASSERT_TRUE(wait_menu("Mess")) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, s.output.find("Stopped", mark)) << pty_screen(&s);
    leave(w, mark);
  }
}
