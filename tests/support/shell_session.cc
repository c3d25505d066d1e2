// The shell-in-a-terminal fixture of the end-to-end fault tests.
#include "shell_session.h"

#include <limits.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

// Gives a test two scratch directories and one program in a pseudo-terminal, either the shell or a
// bash that can start it. SetUp makes the directories, the options are built from their paths, and
// start hands them to pty_start. The waits then check the screen, the raw output or the log
// through pty_wait_until, which reads the terminal between checks. The ending checks reap the
// program before they compare terminal modes and look for leftover files.
bool is_exchange_name(const std::string& name) {
  return name.size() == 9 && name.compare(0, 3, ".vz") == 0;
}

bool terminal_cooked(const pty_session& s) {
  termios tio{};
  return tcgetattr(s.slave, &tio) == 0 && (tio.c_lflag & ICANON) && (tio.c_lflag & ECHO);
}

void ShellSession::SetUp() {
  dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  runtime = make_temp_dir();
  ASSERT_FALSE(runtime.empty());
  log_path = dir + "/log";
}

void ShellSession::TearDown() {
  pty_close(&s);
  chmod(dir.c_str(), 0700);  // a test may have made it read-only
  remove_tree(dir);
  remove_tree(runtime);
}

void ShellSession::write_menu(const std::string& menu, const std::string& plan) {
  write_file(dir + "/menu.asc", menu);
  write_file(dir + "/plan", plan);
}

pty_options shell_options(const std::string& dir, std::vector<std::string> args,
                          const std::vector<std::string>& launcher) {
  pty_options o;
  o.program = shell_binary;
  o.args = std::move(args);
  if (!launcher.empty()) {
    // Both inserts go to the front, so the later one lands first, and the shell's path is saved
    // before program is overwritten. Launcher {"/bin/sh", "run.sh"} with args {"menu.asc"} runs
    // /bin/sh on run.sh, the shell's path and menu.asc.
    o.args.insert(o.args.begin(), o.program);
    o.args.insert(o.args.begin(), launcher.begin() + 1, launcher.end());
    o.program = launcher[0];
  }
  o.cwd = dir;
  o.env = {std::string("PATH=") + test_programs_dir + ":/usr/bin:/bin",
           "VZ_CHILD_LOG=" + dir + "/log", "VZ_CHILD_PLAN=" + dir + "/plan"};
  return o;
}

pty_options ShellSession::options(std::vector<std::string> args,
                                  const std::vector<std::string>& launcher) {
  pty_options o = shell_options(dir, std::move(args), launcher);
  o.env.push_back("VZ_CHILD_LOG=" + log_path);  // a test may have moved the log; the last wins
  o.env.push_back("XDG_RUNTIME_DIR=" + runtime);
  return o;
}

void ShellSession::start(const pty_options& o) {
  ASSERT_EQ(0, pty_start(&s, o));
}

bool ShellSession::wait_log(const std::string& text) {
  return pty_wait_until(&s, [&] { return log().find(text) != std::string::npos; });
}

bool ShellSession::wait_menu(const std::string& label, int bar_row) {
  return pty_wait_until(&s, [&] {
    // The label alone does not show that the bar is on this row or that line editing is off, so
    // all three must hold. 0x70 is foreground 0 on background 7 (7 * 16 + 0), sampled at column
    // 50.
    return pty_row(&s, bar_row).find(label) != std::string::npos &&
           pty_attr(&s, bar_row, 50) == 0x70 && !terminal_cooked(s);
  });
}

void ShellSession::start_bash(const std::vector<std::string>& env) {
  pty_options o = options();
  o.program = "/bin/bash";
  // -b: a job's change of state is reported at once, not only at the next prompt.
  o.args = {"--norc", "--noprofile", "-i", "-b"};
  o.env.push_back("PS1=$ ");
  o.env.push_back(std::string("VZ=") + shell_binary);
  // Added last, so a caller's entry replaces PS1, VZ or an earlier setting of the same name.
  o.env.insert(o.env.end(), env.begin(), env.end());
  start(o);
}

bool ShellSession::run_at_prompt(const std::string& line) {
  // The prompt that counts is the last thing written: one printed before is no sign of bash
  // waiting now.
  bool ready = pty_wait_until(&s, [&] {
    return s.output.size() >= 2 && s.output.compare(s.output.size() - 2, 2, "$ ") == 0;
  });
  if (ready) pty_send(&s, line + "\r");
  return ready;
}

bool ShellSession::wait_output(const std::string& text, size_t mark) {
  // Searches the raw bytes, escape sequences included, so text that the program splits with a
  // colour change does not match.
  return pty_wait_until(&s, [&] { return s.output.find(text, mark) != std::string::npos; });
}

std::vector<std::string> ShellSession::exchange_files() const {
  std::vector<std::string> names;
  for (const std::string& name : list_dir(dir))
    if (is_exchange_name(name)) names.push_back(name);
  return names;
}

std::vector<std::string> ShellSession::exchange_file_paths() const {
  std::vector<std::string> paths;
  for (const std::string& where : {dir, runtime})
    for (const std::string& name : list_dir(where))
      if (is_exchange_name(name)) paths.push_back(where + "/" + name);
  return paths;
}

void ShellSession::escape_ends_cleanly() {
  pty_send(&s, "\x1b");
  ends_cleanly();
}

void ShellSession::ends_cleanly() {
  // Comes first because end_modes and wait_status are set only when the child is reaped, and the
  // final drain brings the cursor, screen and mouse state up to date.
  ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
  EXPECT_EQ(0, pty_exit_code(&s)) << s.wait_status;
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_FALSE(s.alt_screen);
  EXPECT_EQ(0, s.mouse) << "mouse reports left on";
  EXPECT_EQ(std::vector<std::string>{}, exchange_files());
  EXPECT_EQ(std::vector<std::string>{}, list_dir(runtime));
}

void ShellSession::expect_ended_by(int sig) {
  ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
  // An exit with status 128 + sig does not pass: pty_exit_signal gives 0 for a normal exit.
  EXPECT_EQ(sig, pty_exit_signal(&s)) << "wait status " << s.wait_status;
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_EQ(0, s.mouse) << "mouse reports left on";
  EXPECT_EQ(std::vector<std::string>{}, exchange_files());
  EXPECT_EQ(std::vector<std::string>{}, list_dir(runtime));
}

pid_t ShellSession::running_below(const std::string& program) const {
  char want[PATH_MAX];
  if (!realpath(program.c_str(), want)) return -1;
  std::vector<pid_t> todo = {s.pid};
  // Breadth first, so a nearer process is found before a deeper one. The list grows during the
  // loop, hence an index: push_back can invalidate iterators. The session's own process is not
  // compared.
  for (size_t i = 0; i < todo.size(); ++i) {
    for (pid_t child : process_children(todo[i])) {
      char exe[PATH_MAX];
      std::string link = "/proc/" + std::to_string(child) + "/exe";
      ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
      if (n > 0 && std::string(exe, static_cast<size_t>(n)) == want) return child;
      todo.push_back(child);
    }
  }
  return -1;
}
