// The shell with little memory: whatever allocation fails, before the terminal is taken over or
// after, it ends with "not enough memory" and status 1, the terminal as found and no exchange
// file left; with enough memory it runs as usual.
#include <unistd.h>

#include <string>
#include <vector>

#include "shell_session.h"

namespace {

constexpr char prlimit_path[] = "/usr/bin/prlimit";
constexpr char menu[] = "100 \"Run\" \"scripted_child r\"\n0 \"Quit\"\n";

std::vector<std::string> under_limit(long kib) {
  return {prlimit_path, "--as=" + std::to_string(kib * 1024)};
}

// True when the program starts at all with kib KiB of address space, whatever it does then:
// below that the loader fails (status 127), before any of the shell's own code runs.
bool starts_under(long kib) {
  std::vector<std::string> argv = under_limit(kib);
  argv.push_back(shell_binary);
  argv.push_back("--version");
  return run_process(argv, "/").status != 127;
}

constexpr char fail_after_library[] = VZ_BUILD_DIR "/test-programs/libfail_after.so";

struct OutOfMemory : ShellSession {
  bool run_item = true;             // the run runs the menu's item before the Escape
  mode_t item_dir_mode = 0;         // when not 0: the current directory's mode for the item's run
  const char* last_label = "Quit";  // the menu's last item, drawn last

  // The menu up, with the bar on its first item, waiting for a key; or the shell ended.
  bool menu_or_end(size_t from) {
    return pty_wait_until(&s, [&] {
      return s.pid < 0 || ((from == 0 || s.output.find(last_label, from) != std::string::npos) &&
                           pty_row(&s, 5).find("Run") != std::string::npos &&
                           pty_attr(&s, 5, 50) == 0x70 && !terminal_cooked(s));
    });
  }

  // One run with kib KiB of address space: the menu, its item run, Escape. True when it ran as
  // usual; false when it ended for want of memory, as it must then end.
  bool run_under(long kib) { return run_as(options({"menu.asc"}, under_limit(kib)), kib); }

  // A run that may also end by a signal inside the C library, leaving nothing behind: true when
  // it came up as usual.
  bool run_or_crash(const pty_options& o) {
    pty_close(&s);
    start(o);
    if (menu_or_end(0) && s.pid >= 0) pty_send(&s, "\x1b");
    EXPECT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
    EXPECT_EQ(std::vector<std::string>{}, exchange_file_paths());
    return pty_exit_code(&s) == 0;
  }

  // The same run, started as o gives; what is the run's name in a failure.
  bool run_as(const pty_options& o, long what) {
    pty_close(&s);
    unlink(log_path.c_str());
    start(o);
    if (menu_or_end(0) && s.pid >= 0) {
      size_t mark = s.output.size();
      if (item_dir_mode) chmod(dir.c_str(), item_dir_mode);
      if (run_item) pty_send(&s, "\r");
      if ((!run_item || menu_or_end(mark)) && s.pid >= 0) pty_send(&s, "\x1b");
    }
    EXPECT_TRUE(pty_wait_exit(&s)) << what << ": still running\n" << pty_screen(&s);
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes)) << what;
    EXPECT_EQ(0, s.mouse) << what << ": mouse reports left on";
    EXPECT_EQ(std::vector<std::string>{}, exchange_file_paths()) << what;
    if (pty_exit_code(&s) == 0) return true;
    EXPECT_EQ(1, pty_exit_code(&s)) << what << ": wait status " << s.wait_status << "\n"
                                    << s.output;
    // Memory that runs out while the menu is read stops the reading: with no item read yet
    // that is a menu without commands.
    EXPECT_TRUE(s.output.find("not enough memory") != std::string::npos ||
                s.output == "no commands defined\r\n")
        << what << "\n"
        << s.output;
    return false;
  }
};

}  // namespace

// From the least limit the program starts under, upwards until it runs as usual.
TEST_F(OutOfMemory, EveryLimitEndsWithTheMessageOrRunsAsUsual) {
#ifdef VZ_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit here leaves";
#endif
  if (access(prlimit_path, X_OK) != 0) GTEST_SKIP() << "no " << prlimit_path;
  write_menu(menu);
  long low = 512, high = 65536;  // KiB
  ASSERT_TRUE(starts_under(high));
  while (high - low > 4) {
    long mid = (low + high) / 2;
    (starts_under(mid) ? high : low) = mid;
  }
  constexpr long step = 8;
  int ended = 0, usual = 0;
  for (long kib = high; usual < 3 && kib < high + 8192; kib += step) {
    if (run_under(kib)) {
      ++usual;
      continue;
    }
    ++ended;
    usual = 0;
    if (HasFailure()) break;
  }
  EXPECT_GT(ended, 0) << "memory never ran out: the sweep shows nothing";
  EXPECT_EQ(3, usual) << "the shell never ran as usual";
  RecordProperty("least_start_kib", static_cast<int>(high));
  RecordProperty("runs_out_of_memory", ended);
}

// One allocation fails, the first, the second ... after the terminal goes raw, after the
// exchange file or the directory made for it is created, or inside the account lookup of the
// trust rule: the shell ends with "not enough memory", the terminal as found and nothing left
// behind, or comes up as usual. Counted on until no allocation is left to fail, or twelve on.
// The account lookup may end the process by a signal inside the C library; it comes before
// anything is made, so nothing is left then either, and it is never made again later (to run an
// item from a directory its group may write, say, once the directory became so).
TEST_F(OutOfMemory, OneAllocationFailingAfterTheTerminalOrAFileIsTakenLeavesNothing) {
#ifdef VZ_SANITIZED
  GTEST_SKIP() << "the sanitizers keep the heap to themselves";
#endif
  static const struct {
    const char* after;
    mode_t dir_mode;  // the current directory's: 0777 has the file made in a directory of its own
    mode_t item_dir_mode;  // not 0: the item is run, the directory's mode changed to this first
    bool fails;            // an allocation is there to fail after the event
  } cases[] = {{"raw", 0700, 0, true},
               {"mkstemp", 0700, 0, true},
               {"mkdtemp", 0777, 0, true},
               {"getpwuid", 0770, 0, true},
               {"late-getpwuid", 0770, 0770, false},
               {"late-getpwuid", 0700, 0770, false}};
  std::string failed = dir + "/failed";
  std::string tmp = make_temp_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.after << " in mode " << std::oct << c.dir_mode);
    ASSERT_EQ(0, chmod(dir.c_str(), c.dir_mode));
    // Without the item's run one item, so that memory running out while the menu is read leaves
    // it whole or empty.
    run_item = c.item_dir_mode != 0;
    item_dir_mode = c.item_dir_mode;
    last_label = run_item ? "Quit" : "Run";
    write_menu(run_item ? menu : "100 \"Run\" \"scripted_child r\"\n");
    int ended = 0, injected = 0;
    for (long nth = 1; nth <= 12; ++nth) {
      SCOPED_TRACE(nth);
      unlink(failed.c_str());
      pty_options o = options();
      o.env.push_back(std::string("LD_PRELOAD=") + fail_after_library);
      o.env.push_back(std::string("VZ_FAIL_AFTER=") + c.after);
      o.env.push_back("VZ_FAIL_NTH=" + std::to_string(nth));
      o.env.push_back("VZ_FAIL_LOG=" + failed);
      o.env.push_back("TMPDIR=" + tmp);
      o.env.push_back("XDG_RUNTIME_DIR");
      bool lookup = std::string(c.after) == "getpwuid";
      ended += !(lookup ? run_or_crash(o) : run_as(o, nth));
      EXPECT_EQ(std::vector<std::string>{}, list_dir(tmp));
      bool was_injected = access(failed.c_str(), F_OK) == 0;
      injected += was_injected;
      if (HasFailure() || !was_injected) break;
    }
    EXPECT_EQ(c.fails, injected > 0);
    EXPECT_EQ(c.fails, ended > 0);
    if (HasFailure()) break;
  }
  unlink(failed.c_str());
  remove_tree(tmp);
}
