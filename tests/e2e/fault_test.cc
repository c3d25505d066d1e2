// The shell under abuse from outside: terminating signals at each stage, children killed, the
// terminal hung up, hostile environments and children that leave the terminal in a mess.
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell_session.h"

namespace {

constexpr char three_items[] =
    "5 \"Alpha\" \"scripted_child a\"\n6 \"Beta\" \"scripted_child b\"\n0 \"Gamma\"\n";

double cpu_seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using Fault = ShellSession;

enum stage { at_menu, in_dissolve, in_child };

// Brings the shell to the stage; returns false (with the reason logged) if it never got there.
bool reach(Fault* f, stage where) {
  pty_session* s = &f->s;
  if (where == at_menu) return f->wait_menu("Alpha");
  if (where == in_dissolve) {
    // The frame's corner is drawn first, the box only once the dissolve is over.
    if (!pty_wait_until(s, [&] { return pty_char(s, 0, 0) == 0x2554u; })) return false;
    EXPECT_EQ(std::string::npos, pty_screen(s).find("Alpha")) << "dissolve already over";
    return true;
  }
  if (!f->wait_menu("Alpha")) return false;
  pty_send(s, "\r");
  return f->wait_log("a [-e0") && pty_wait_until(s, [&] { return terminal_cooked(*s); });
}

// True while the process sleeps inside write(2): /proc/PID/syscall begins with its number.
bool blocked_writing(pid_t pid) {
  std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
  return call.rfind(std::to_string(SYS_write) + " ", 0) == 0;
}

}  // namespace

// How a signal comes: sent with kill, queued with a value (sigqueue, which no terminal does),
// or sent to a shell whose parent started it with the signal blocked.
enum sent_how { by_kill, by_sigqueue, blocked_by_parent };

TEST_F(Fault, TerminatingSignalsAtEveryStageEndTheShellByThatSignal) {
  // The child waits for a line that never comes; a signal to the shell is passed on to it.
  write_menu(three_items, "a 1 0 readline\n");
  static const struct {
    int sig;
    stage where;
    sent_how how = by_kill;
  } cases[] = {{SIGTERM, at_menu},
               {SIGHUP, at_menu},
               {SIGINT, at_menu},
               {SIGTERM, in_dissolve},
               {SIGHUP, in_dissolve},
               {SIGINT, in_dissolve},
               {SIGTERM, in_child},
               {SIGHUP, in_child},
               {SIGINT, in_child},
               {SIGINT, at_menu, by_sigqueue},
               {SIGQUIT, at_menu, by_sigqueue},
               {SIGINT, in_child, by_sigqueue},
               {SIGTERM, at_menu, blocked_by_parent},
               {SIGHUP, at_menu, blocked_by_parent},
               {SIGINT, at_menu, blocked_by_parent},
               {SIGTERM, in_child, blocked_by_parent},
               {SIGHUP, in_child, blocked_by_parent},
               {SIGINT, in_child, blocked_by_parent}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "signal " << c.sig << " at stage " << c.where << " sent " << c.how);
    unlink(log_path.c_str());
    pty_options o = options();
    if (c.how == blocked_by_parent) o.blocked = {c.sig};
    start(o);
    ASSERT_TRUE(reach(this, c.where)) << pty_screen(&s) << log();
    ASSERT_EQ(1u, exchange_files().size());
    if (c.how == by_sigqueue) {
      ASSERT_EQ(0, sigqueue(s.pid, c.sig, sigval{7}));
    } else {
      kill(s.pid, c.sig);
    }
    expect_ended_by(c.sig);
    if (c.where == in_child) {
      std::string runs = log();
      EXPECT_EQ(std::string::npos, runs.find("a: read=")) << "the child was not ended";
      EXPECT_EQ(1, std::count(runs.begin(), runs.end(), '\n')) << "ran again: " << runs;
    }
  }
}

// A terminal that takes no output (an emulator that stalled, a line that is not hung up): the
// master is never read, and the menu is drawn again at every change of size until a write of
// the shell blocks. Each signal that ends the shell still ends it, by that signal, and the
// exchange file goes, whatever the terminal does. Nothing here reads the master.
TEST_F(Fault, SignalsEndTheShellWhileItsTerminalTakesNoOutput) {
  write_menu(three_items);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
    SCOPED_TRACE(sig);
    start();
    ASSERT_TRUE(reach(this, at_menu)) << pty_screen(&s);
    ASSERT_EQ(1u, exchange_files().size());
    bool blocked = false;
    for (int i = 0; i < 2000 && !blocked; ++i) {
      pty_resize(&s, 25 + i % 2, 80);
      for (int tries = 0; tries < 20 && !blocked; ++tries) {
        usleep(1000);
        blocked = blocked_writing(s.pid);
      }
    }
    ASSERT_TRUE(blocked) << "the shell never blocked in a write";
    // Its output stopped as well (as by a terminal's XOFF), so that no write of the way out,
    // however short, finds a little room left.
    ASSERT_EQ(0, tcflow(s.slave, TCOOFF));
    kill(s.pid, sig);
    int status = wait_ended(s.pid, 5000);
    s.pid = -1;  // reaped here: the harness must not wait for it again
    ASSERT_NE(-1, status) << "still running with its terminal full";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(std::vector<std::string>{}, exchange_files());
  }
}

// However the shell ends once it has the terminal, the terminal's own colours and a visible
// cursor come back: the user's prompt must not show in the menu's colours. The cursor is hidden
// on the emulated terminal first, as a child or the user may have left it.
TEST_F(Fault, EveryWayOutGivesTheColoursAndTheCursorBack) {
  write_menu("5 \"Alpha\" \"scripted_child a\"\n6 \"Broken\" \"scripted_child x\"\n0 \"Gamma\"\n",
             "a 1 0 readline\nx 1 99 write\n");
  constexpr int fatal = 0;  // an empty request from a chain-aware item is a fatal error
  static const struct {
    const char* name;
    int sig;
    stage where;
  } cases[] = {{"SIGTERM at the menu", SIGTERM, at_menu},
               {"SIGHUP at the menu", SIGHUP, at_menu},
               {"SIGINT from outside at the menu", SIGINT, at_menu},
               {"SIGTERM while a child runs", SIGTERM, in_child},
               {"SIGHUP while a child runs", SIGHUP, in_child},
               {"a crash at the menu", SIGSEGV, at_menu},
               {"a fatal error after a child", fatal, at_menu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(log_path.c_str());
    start(options({"-F14", "-B1", "menu.asc"}));
    ASSERT_TRUE(pty_wait_until(&s, [&] {
      return pty_row(&s, 5).find("Alpha") != std::string::npos && pty_attr(&s, 5, 50) == 0x69 &&
             !terminal_cooked(s);
    })) << pty_screen(&s);
    if (c.where == in_child) {
      pty_send(&s, "\r");
      ASSERT_TRUE(wait_log("a [-e0")) << log();
      ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }));
    }
    pty_feed(&s, "\x1b[?25l");
    if (c.sig == fatal) {
      pty_send(&s, "\x1b[B\r");
      ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
      EXPECT_EQ(1, pty_exit_code(&s)) << s.wait_status;
      EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
    } else {
      kill(s.pid, c.sig);
      expect_ended_by(c.sig);
    }
    EXPECT_TRUE(s.cursor_visible);
    int row = -1, col = -1;
    pty_cursor(&s, &row, &col);
    pty_feed(&s, "$");
    EXPECT_EQ(0x07, pty_attr(&s, row, col)) << "the prompt in the menu's colours";
  }
}

// Signals that end a process by default, and that nothing sends the shell in normal use, still
// end it the same way, but with the terminal given back and the exchange file removed.
TEST_F(Fault, OtherDeadlySignalsStillGiveTheTerminalBack) {
  write_menu(three_items);
  for (int sig : {SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(sig);
    start();
    ASSERT_TRUE(reach(this, at_menu)) << pty_screen(&s);
    ASSERT_EQ(1u, exchange_files().size());
    kill(s.pid, sig);
    expect_ended_by(sig);
  }
}

// Every signal from outside that ends the shell while a child runs is handled as SIGTERM is:
// the child is told (one that traps the signal logs which it got), then the shell ends by that
// signal with the terminal restored and the exchange file removed. A child that ignores it is
// waited for only a while: the shell still ends. SIGQUIT from another process is no keyboard's
// Ctrl+\, so it too ends the shell, like SIGINT from another process.
TEST_F(Fault, EveryEndingSignalWhileAChildRunsIsPassedOnFirst) {
  const struct {
    int sig;
    const char* op;
  } cases[] = {{SIGQUIT, "trap"},   {SIGUSR1, "trap"},   {SIGUSR2, "trap"},
               {SIGALRM, "trap"},   {SIGPIPE, "trap"},   {SIGRTMIN, "trap"},
               {SIGTERM, "ignore"}, {SIGUSR1, "ignore"}, {SIGQUIT, "ignore"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.sig);
    unlink(log_path.c_str());
    std::string number = std::to_string(c.sig);
    write_menu(three_items, "a 1 0 " + std::string(c.op) + " " + number + "\n");
    start();
    ASSERT_TRUE(reach(this, in_child)) << pty_screen(&s) << log();
    kill(s.pid, c.sig);
    ASSERT_TRUE(pty_wait_exit(&s, 10000)) << "waited for the child for ever";
    expect_ended_by(c.sig);
    if (std::string(c.op) == "trap") {
      EXPECT_NE(std::string::npos, log().find("a: got-" + number + "\n")) << log();
    }
  }
}

// A parent may start the shell with signals blocked; while a child runs the shell waits for the
// ending ones all the same, tells the child and ends by them.
TEST_F(Fault, EndingSignalsBlockedByTheParentStillReachTheWaitForAChild) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sig);
    unlink(log_path.c_str());
    std::string number = std::to_string(sig);
    write_menu(three_items, "a 1 0 trap " + number + "\n");
    pty_options o = options();
    o.blocked = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
    start(o);
    ASSERT_TRUE(reach(this, in_child)) << pty_screen(&s) << log();
    kill(s.pid, sig);
    ASSERT_TRUE(pty_wait_exit(&s, 10000)) << "the signal never reached the wait";
    expect_ended_by(sig);
    EXPECT_NE(std::string::npos, log().find("a: got-" + number + "\n")) << log();
  }
}

// Ctrl+C and Ctrl+\ typed while a child runs are the child's: they end the child (status 256),
// not the shell, and that ends the child's step as 0 would, at both levels of a hand-over.
TEST_F(Fault, CtrlCAndCtrlBackslashTypedForAChildEndItsStep) {
  // Alpha hands over to Beta, which waits for a line; Ctrl+C ends Beta, so Alpha runs again
  // and waits for a line; Ctrl+\ ends Alpha, and the menu comes back.
  write_menu(three_items, "a 1 6\nb 1 0 readline\na 1 0 readline\n");
  start();
  ASSERT_TRUE(wait_menu("Alpha"));
  std::string path = dir + "/" + exchange_files().at(0);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("b [-e1") && pty_wait_until(&s, [&] { return terminal_cooked(s); }))
      << log();
  pty_send(&s, "\x03");
  ASSERT_TRUE(wait_log("a [-e3") && pty_wait_until(&s, [&] { return terminal_cooked(s); }))
      << log();
  pty_send(&s, "\x1c");
  ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s) << log();
  EXPECT_EQ("a [-e0" + path + "]\nb [-e1" + path + "]\na [-e3" + path + "]\n", log());
  escape_ends_cleanly();
}

// A Ctrl+C or Ctrl+\ typed between two programs of a chain ends the step as one typed in the
// program would: the next program is not started. The first program stops the shell and ends,
// so the key lands while no program runs and the shell has not yet taken the terminal back;
// the shell is continued once the key's signal waits for it.
TEST_F(Fault, CtrlCTypedBetweenTwoProgramsEndsTheStep) {
  static const struct {
    const char* name;
    const char* key;
    int sig;
  } cases[] = {{"Ctrl+C", "\x03", SIGINT}, {"Ctrl+\\", "\x1c", SIGQUIT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(log_path.c_str());
    // Alpha's program names Alpha's own id: the item would run again, and wait for a line.
    write_menu(three_items, "a 1 5 stopparent\na 1 0 readline\n");
    start();
    ASSERT_TRUE(wait_menu("Alpha"));
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("a [-e0")) << log();
    ASSERT_TRUE(pty_wait_until(&s, [&] {
      std::vector<pid_t> children = process_children(s.pid);
      return process_state(s.pid) == 'T' && children.size() == 1 &&
             process_state(children[0]) == 'Z';
    })) << "the shell was not caught between two runs";
    pty_send(&s, c.key);
    ASSERT_TRUE(pty_wait_until(&s, [&] { return signal_pending(s.pid, c.sig); }));
    kill(s.pid, SIGCONT);
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s) << log();
    std::string runs = log();
    EXPECT_EQ(1, std::count(runs.begin(), runs.end(), '\n')) << "ran again: " << runs;
    escape_ends_cleanly();
  }
}

// A program that gives the terminal to a group of its own that outlives it: the shell leaves
// the terminal alone while that group lives (it reads its line in cooked mode, and nothing is
// drawn or asked of the terminal meanwhile), then takes the terminal back and shows the menu.
TEST_F(Fault, LiveGroupLeftInTheForegroundIsWaitedOut) {
  write_menu("150 \"Mess\" \"mode_leaver live\"\n0 \"Gamma\"\n");
  start();
  ASSERT_TRUE(wait_menu("Mess"));
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("mode_leaver live\n")) << log();
  ASSERT_TRUE(pty_wait_until(&s, [&] { return process_children(s.pid).empty(); }))
      << "the program never ended";
  size_t mark = s.output.size();
  pty_pump(&s, 200);
  EXPECT_TRUE(terminal_cooked(s)) << "the terminal was set while another group held it";
  EXPECT_EQ(0, s.mouse);
  pty_send(&s, "for the group\r");
  ASSERT_TRUE(wait_log("live: ")) << log();
  EXPECT_NE(std::string::npos, log().find("live: read=for the group\n")) << log();
  EXPECT_EQ(std::string::npos, s.output.find("Mess", mark)) << "drawn while the group held it";
  ASSERT_TRUE(wait_menu("Mess")) << pty_screen(&s);
  escape_ends_cleanly();
}

TEST_F(Fault, ChildKilledOutrightRunsAChainItemAgainAndAPlainItemOnce) {
  write_menu("5 \"Chain\" \"scripted_child c\"\n150 \"Plain\" \"scripted_child p\"\n",
             "c 1 0 signal 9\np 1 0 signal 9\n");
  start();
  ASSERT_TRUE(wait_menu("Chain"));
  pty_send(&s, "\r");
  // 512 + 9 is no item's id: the chain-aware item runs again, with the hand-over bits set.
  ASSERT_TRUE(wait_log("c [-e3")) << log();
  ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
  pty_send(&s, "\x1b[B\r");
  ASSERT_TRUE(wait_log("p\n")) << log();
  ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
  std::string expected = "c [-e0" + dir + "/" + exchange_files().at(0) + "]\nc [-e3" + dir + "/" +
                         exchange_files().at(0) + "]\np\n";
  EXPECT_EQ(expected, log());
  // Still usable: the bar moves, and the menu answers.
  pty_send(&s, "\x1b[B");
  EXPECT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 6, 50) == 0x70; }));
  escape_ends_cleanly();
}

TEST_F(Fault, HangUpAtTheMenuEndsTheShellWithoutSpinning) {
  write_menu(three_items);
  start();
  ASSERT_TRUE(wait_menu("Alpha"));
  ASSERT_EQ(1u, exchange_files().size());
  close(s.master);
  s.master = -1;
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_TRUE(pty_exit_code(&s) == 0 || pty_exit_signal(&s) == SIGHUP) << s.wait_status;
  EXPECT_EQ(std::vector<std::string>{}, exchange_files());
  // Start-up, the picture and the shutdown take a small fraction of this even under the
  // sanitizers; a shell that spun on the dead terminal would use up the whole wait.
  EXPECT_LT(cpu_seconds(s.usage), 1.5);
}

// A current directory where nothing can be created (the shell runs as nobody in a directory
// only root may write): no exchange file, but the shell runs and chain-aware items get a path.
// The shell and its child run from copies nobody can reach: the build tree may lie under a
// directory only its owner can enter.
TEST_F(Fault, UnwritableDirectoryStillRunsWithoutAnExchangeFile) {
  struct scratch {
    std::string path = make_temp_dir();
    ~scratch() { remove_tree(path); }
  } copies;
  const std::string& bin = copies.path;
  ASSERT_EQ(0, chmod(bin.c_str(), 0755));
  for (const std::string& from :
       {std::string(shell_binary), std::string(test_programs_dir) + "/scripted_child"}) {
    std::string to = bin + from.substr(from.rfind('/'));
    write_file(to, read_file(from));
    ASSERT_EQ(0, chmod(to.c_str(), 0755)) << to;
  }
  ASSERT_EQ(0, mkdir((dir + "/logs").c_str(), 0777));
  chmod((dir + "/logs").c_str(), 0777);
  log_path = dir + "/logs/log";
  // The first run asks for a request that cannot be there, then the item runs once more.
  write_menu("5 \"Chain\" \"scripted_child c\"\n", "c 1 99\n");
  chmod((dir + "/menu.asc").c_str(), 0644);
  chmod((dir + "/plan").c_str(), 0644);
  ASSERT_EQ(0, chmod(dir.c_str(), 0555));
  pty_options o = options({"menu.asc"}, {std::string(test_programs_dir) + "/as_nobody"});
  o.args[0] = bin + "/vurudoza";
  o.env.push_back("PATH=" + bin + ":/usr/bin:/bin");
  start(o);
  ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("c [-e0" + dir + "/]\nc [-e0" + dir + "/]\n")) << log();
  ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
  EXPECT_EQ((std::vector<std::string>{"logs", "menu.asc", "plan"}), list_dir(dir));
  escape_ends_cleanly();
}

// A program planted in a current directory that others may write to is not run, neither for an
// item nor for a request from slot 1: the one along PATH is.
TEST_F(Fault, ProgramPlantedInAWritableCurrentDirectoryDoesNotRun) {
  write_file(dir + "/scripted_child", "#!/bin/sh\necho planted >> \"$VZ_CHILD_LOG\"\n");
  chmod((dir + "/scripted_child").c_str(), 0755);
  write_menu("5 \"Chain\" \"scripted_child c\"\n", "c 1 99 write scripted_child r\n");
  ASSERT_EQ(0, chmod(dir.c_str(), 0777));
  start();
  ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
  std::string path = exchange_file_paths().at(0);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("c [-e3")) << log();
  ASSERT_TRUE(wait_menu("Chain")) << pty_screen(&s);
  EXPECT_EQ("c [-e0" + path + "]\nr\nc [-e3" + path + "]\n", log());
  escape_ends_cleanly();
}

TEST_F(Fault, PathOfTenThousandCharactersIsSearchedToItsEnd) {
  // Many missing directories, one name longer than the system allows, then the real ones; the
  // menu file itself is found only along PATH.
  std::string path;
  while (path.size() < 5000) path += "/no/such/dir" + std::to_string(path.size()) + ":";
  path += "/" + std::string(4500, 'x') + ":";
  while (path.size() < 10000) path += "/still/missing" + std::to_string(path.size()) + ":";
  ASSERT_EQ(0, mkdir((dir + "/menus").c_str(), 0755));
  path += dir + "/menus:" + test_programs_dir + ":/usr/bin:/bin";
  ASSERT_GT(path.size(), 10000u);
  write_file(dir + "/menus/far.asc", "5 \"Far\" \"scripted_child f\"\n");
  write_file(dir + "/plan", "");
  pty_options o = options({"far.asc"});
  o.env[0] = "PATH=" + path;
  start(o);
  ASSERT_TRUE(wait_menu("Far")) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("f [-e0")) << log();
  ASSERT_TRUE(wait_menu("Far"));
  escape_ends_cleanly();
}

// While a chain-aware child runs its exchange file exists, is empty and only the user's; it is
// gone once the shell ends. Also from a current directory 3,000 characters deep.
TEST_F(Fault, ExchangeFileIsThereEmptyAndPrivateWhileAChildRuns) {
  std::string deep = dir;
  while (deep.size() < 3000) {
    deep += "/" + std::string(200, 'd');
    ASSERT_EQ(0, mkdir(deep.c_str(), 0755)) << deep.size();
  }
  for (const std::string& where : {dir, deep}) {
    SCOPED_TRACE(where.size());
    unlink(log_path.c_str());
    write_file(where + "/menu.asc", "5 \"Probe\" \"scripted_child c\"\n");
    write_file(dir + "/plan", "c 1 0 probe\n");
    pty_options o = options();
    o.cwd = where;
    start(o);
    ASSERT_TRUE(wait_menu("Probe")) << pty_screen(&s);
    std::vector<std::string> names;
    for (const std::string& name : list_dir(where))
      if (is_exchange_name(name)) names.push_back(name);
    ASSERT_EQ(1u, names.size());
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("c: exchange")) << log();
    EXPECT_EQ("c [-e0" + where + "/" + names[0] + "]\nc: exchange size=0 mode=600\n", log());
    ASSERT_TRUE(wait_menu("Probe"));
    escape_ends_cleanly();
    EXPECT_FALSE(list_dir(where) == std::vector<std::string>{}) << "unreadable";
    for (const std::string& name : list_dir(where)) EXPECT_FALSE(is_exchange_name(name)) << name;
  }
}

// The exchange file is the user's to read and write whatever the umask the shell started with.
TEST_F(Fault, ExchangeFileIsReadableAndWritableWhateverTheUmask) {
  write_file(log_path, "");  // the children's log stays readable under any umask
  for (mode_t mask : {0277, 0777, 022, 077, 0}) {
    SCOPED_TRACE(testing::Message() << std::oct << mask);
    write_menu("5 \"Probe\" \"scripted_child c\"\n", "c 100 0 probe\n");
    mode_t old = umask(mask);
    start();
    umask(old);
    ASSERT_TRUE(wait_menu("Probe")) << pty_screen(&s);
    size_t before = log().size();
    pty_send(&s, "\r");
    ASSERT_TRUE(
        pty_wait_until(&s, [&] { return log().find("c: exchange", before) != std::string::npos; }));
    EXPECT_NE(std::string::npos, log().find("c: exchange size=0 mode=600\n", before)) << log();
    ASSERT_TRUE(wait_menu("Probe"));
    escape_ends_cleanly();
  }
}

// A child that puts a directory where the exchange file was: an empty one is removed at exit,
// by Escape or by a signal alike; one with anything in it is the user's and stays as it is.
TEST_F(Fault, DirectoryAtTheExchangePathIsRemovedOnlyWhenEmpty) {
  static const struct {
    const char* op;
    bool by_signal;
  } cases[] = {{"dir", false}, {"dir", true}, {"fulldir", false}, {"fulldir", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << (c.by_signal ? " SIGTERM" : " Escape"));
    unlink(log_path.c_str());
    write_menu(three_items, std::string("a 1 0 ") + c.op + "\n");
    start();
    ASSERT_TRUE(wait_menu("Alpha"));
    std::string name = exchange_files().at(0);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("a [-e0")) << log();
    ASSERT_TRUE(wait_menu("Alpha")) << pty_screen(&s);
    if (c.by_signal)
      kill(s.pid, SIGTERM);
    else
      pty_send(&s, "\x1b");
    ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
    EXPECT_EQ(c.by_signal ? SIGTERM : 0, c.by_signal ? pty_exit_signal(&s) : pty_exit_code(&s));
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
    if (std::string(c.op) == "dir") {
      EXPECT_EQ(std::vector<std::string>{}, exchange_files());
    } else {
      EXPECT_EQ(std::vector<std::string>{name}, exchange_files());
      EXPECT_EQ("kept\n", read_file(dir + "/" + name + "/kept"));
      remove_tree(dir + "/" + name);
    }
  }
}

TEST_F(Fault, TinyTerminalThenLargeOne) {
  write_menu(three_items);
  pty_options o = options();
  o.rows = 10;
  o.cols = 20;
  start(o);
  ASSERT_TRUE(pty_wait_text(&s, "terminal too small")) << pty_screen(&s);
  pty_send(&s, "\x1b[B");  // only beeps while the notice hides the menu
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.bells == 1; }));
  pty_resize(&s, 40, 100);
  ASSERT_TRUE(pty_wait_text(&s, "Gamma")) << pty_screen(&s);
  EXPECT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 5, 50) == 0x70; })) << pty_screen(&s);
  EXPECT_EQ(std::string::npos, pty_screen(&s).find("too small"));
  EXPECT_EQ(0x2554u, pty_char(&s, 2, 46));
  EXPECT_EQ(0x07, pty_attr(&s, 39, 99));
  escape_ends_cleanly();
}

// On a terminal whose erase does not fill with the current colour (no bce), the repaint after a
// child cannot erase the child's text away: every cell must be sent again.
TEST_F(Fault, ChildTextDoesNotStayOnTheMenuOnATerminalWithoutBce) {
  write_menu("5 \"Alpha\" \"scripted_child c\"\n0 \"Gamma\"\n",
             "c 1 0 say \x1b[13;52HCHILD-TEXT\n");
  pty_options o = options({"-F14", "-B1", "menu.asc"});
  o.env.push_back("TERM=screen");
  start(o);
  auto menu_up = [&] {
    return pty_row(&s, 5).find("Alpha") != std::string::npos && pty_attr(&s, 5, 50) == 0x69 &&
           !terminal_cooked(s);
  };
  ASSERT_TRUE(pty_wait_until(&s, menu_up)) << pty_screen(&s);
  pty_send(&s, "\r");
  // Inside the menu box, where the menu has only blanks in its own colours.
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.output.find("CHILD-TEXT") != std::string::npos; }));
  ASSERT_TRUE(pty_wait_until(&s, menu_up)) << pty_screen(&s);
  EXPECT_TRUE(pty_wait_gone(&s, "CHILD-TEXT")) << pty_screen(&s);
  EXPECT_EQ(' ', static_cast<char>(pty_char(&s, 12, 51)));
  EXPECT_EQ(0x1E, pty_attr(&s, 12, 51));
  escape_ends_cleanly();
}

// Children that end with the terminal raw, on the alternate screen, with the cursor hidden, with
// input left non-blocking, or with the terminal given to a process group that is gone or whose
// only member is a zombie nobody reaps (it still answers kill(-pgid, 0)): the menu
// comes back whole on the normal screen, and the next child gets the terminal cooked and
// blocking, so it can read a line.
TEST_F(Fault, ChildLeavingTheTerminalInAMessDoesNotSpoilTheMenuOrTheNextChild) {
  static const char* const messes[] = {
      "raw", "alt", "hidden", "nonblock", "pgrp", "zombie", "raw alt hidden nonblock pgrp"};
  for (const char* mess : messes) {
    SCOPED_TRACE(mess);
    unlink(log_path.c_str());
    write_menu(std::string("150 \"Mess\" \"mode_leaver ") + mess +
                   "\"\n151 \"Reader\" \"scripted_child r\"\n",
               "r 1 0 readline\n");
    start();
    ASSERT_TRUE(wait_menu("Mess"));
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log(std::string("mode_leaver ") + mess + "\n")) << log();
    ASSERT_TRUE(wait_menu("Mess")) << pty_screen(&s);
    EXPECT_FALSE(s.alt_screen) << "menu drawn on the alternate screen";
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(0x2554u, pty_char(&s, 2, 46)) << pty_screen(&s);
    EXPECT_EQ(std::string::npos, pty_screen(&s).find("ALT-SCREEN-TEXT"));
    // The menu still reads keys as keys.
    pty_send(&s, "\x1b[B");
    ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 6, 50) == 0x70; }));
    pty_send(&s, "\r");
    ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }));
    ASSERT_TRUE(wait_log("r\n"));
    pty_send(&s, "typed line\r");
    EXPECT_TRUE(wait_log("r: read=typed line\n")) << log();
    ASSERT_TRUE(wait_menu("Mess")) << pty_screen(&s);
    escape_ends_cleanly();
  }
}

// Out of file descriptors, whatever the limit: the shell runs as usual (without an exchange file
// where none could be made), or ends with status 1 saying what failed on a line of its own, the
// terminal as found and no exchange file left; a menu is never called empty for want of one.
TEST_F(Fault, EveryDescriptorLimitRunsOrSaysWhatFailed) {
  constexpr char prlimit_path[] = "/usr/bin/prlimit";
  if (access(prlimit_path, X_OK) != 0) GTEST_SKIP() << "no " << prlimit_path;
  write_menu(three_items);
  int usual = 0;
  bool started = false;
  for (int limit = 3; limit <= 12 && usual < 2; ++limit) {
    SCOPED_TRACE(limit);
    std::string nofile = "--nofile=" + std::to_string(limit);
    start(options({"menu.asc"}, {prlimit_path, nofile}));
    ASSERT_TRUE(pty_wait_until(&s, [&] { return s.pid < 0 || wait_menu("Alpha"); }));
    if (s.pid >= 0) {
      ++usual;
      started = true;
      escape_ends_cleanly();
      pty_close(&s);
      continue;
    }
    ASSERT_TRUE(pty_wait_exit(&s));
    // Below some limit the loader itself cannot start the program: none of the shell's code ran.
    if (pty_exit_code(&s) == 127 && !started) {
      pty_close(&s);
      continue;
    }
    started = true;
    usual = 0;
    EXPECT_EQ(1, pty_exit_code(&s)) << s.wait_status << s.output;
    EXPECT_EQ(std::string::npos, s.output.find("no commands defined")) << s.output;
    EXPECT_TRUE(s.output.ends_with("\r\n")) << s.output;
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
    EXPECT_EQ(std::vector<std::string>{}, exchange_file_paths());
    pty_close(&s);
  }
  EXPECT_EQ(2, usual) << "the shell never ran as usual";
}
