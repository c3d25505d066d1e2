// The real shell in a pseudo-terminal, in a scratch directory with a menu, a plan for the
// scripted children and their log: how every end-to-end test starts the shell.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_run.h"
#include "pty_harness.h"

constexpr char shell_binary[] = VZ_BUILD_DIR "/vurudoza";
constexpr char test_programs_dir[] = VZ_BUILD_DIR "/test-programs";

// How every end-to-end test starts the shell: on args, in dir, its children found along a PATH
// of the test programs and the system's, the scripted ones logging to dir/log and following
// dir/plan. A launcher, when given, is a program and its first words that start the shell in
// turn (a script for /bin/sh, a switch of user): the shell's path and args follow them.
pty_options shell_options(const std::string& dir, std::vector<std::string> args = {"menu.asc"},
                          const std::vector<std::string>& launcher = {});

// True for a name the shell's exchange files take: ".vz" and six more characters.
bool is_exchange_name(const std::string& name);

// True while the terminal is in cooked mode (line editing and echo on), as a child gets it.
bool terminal_cooked(const pty_session& s);

struct ShellSession : testing::Test {
  std::string dir;      // the shell's current directory; menu.asc, plan and log live here
  std::string runtime;  // the shell's XDG_RUNTIME_DIR: private, the user's own
  std::string log_path;
  pty_session s;

  void SetUp() override;
  void TearDown() override;

  // Writes the menu and the children's plan.
  void write_menu(const std::string& menu, const std::string& plan = "");
  // shell_options for this fixture's directory, the children logging to log_path.
  pty_options options(std::vector<std::string> args = {"menu.asc"},
                      const std::vector<std::string>& launcher = {});
  // Starts the shell; fails the test when the pseudo-terminal cannot be made.
  void start(const pty_options& o);
  void start() { start(options()); }
  // The children's log so far.
  std::string log() const { return read_file(log_path); }
  // Until the log holds text (bounded like every wait).
  bool wait_log(const std::string& text);
  // Until the menu is up with the bar on the item of this row (menu rows start at 5).
  bool wait_menu(const std::string& label, int bar_row = 5);
  // Names in dir that the shell's exchange files take (is_exchange_name).
  std::vector<std::string> exchange_files() const;
  // The paths of the exchange files in dir and in runtime.
  std::vector<std::string> exchange_file_paths() const;
  // Starts an interactive bash with job control (no start-up files, the prompt "$ ") in the
  // pseudo-terminal, in dir, with what options() gives the shell and $VZ naming the shell; waits
  // for its first prompt. Commands are typed to it with run_at_prompt.
  void start_bash(const std::vector<std::string>& env = {});
  // Until bash shows its prompt after the output seen so far, then types line and Enter.
  bool run_at_prompt(const std::string& line);
  // Until the output written since the byte at mark holds text (the screen may have been
  // drawn over it since).
  bool wait_output(const std::string& text, size_t mark);
  // Escape at the menu ends the shell with status 0, the terminal as found, no exchange file
  // (in dir, nor anything in runtime).
  void escape_ends_cleanly();
  // The shell, told to end some other way (its Quit item), ends so. Nothing more is typed: a
  // key that came after the terminal was given back would be echoed onto the screen.
  void ends_cleanly();
  // The shell was ended by sig, with the terminal as found and no exchange file left.
  void expect_ended_by(int sig);
  // The first process below the one the session started (bash, a wrapper) that runs program
  // (the shell's binary, say), or -1.
  pid_t running_below(const std::string& program) const;
};
