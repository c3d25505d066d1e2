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

struct OutOfMemory : ShellSession {
  // The menu up, with the bar on its first item, waiting for a key; or the shell ended.
  bool menu_or_end(size_t from) {
    return pty_wait_until(&s, [&] {
      return s.pid < 0 || (s.output.find("Quit", from) != std::string::npos &&
                           pty_row(&s, 5).find("Run") != std::string::npos &&
                           pty_attr(&s, 5, 50) == 0x70 && !terminal_cooked(s));
    });
  }

  // One run with kib KiB of address space: the menu, its item run, Escape. True when it ran as
  // usual; false when it ended for want of memory, as it must then end.
  bool run_under(long kib) {
    pty_close(&s);
    start(options({"menu.asc"}, under_limit(kib)));
    if (menu_or_end(0) && s.pid >= 0) {
      size_t mark = s.output.size();
      pty_send(&s, "\r");
      if (menu_or_end(mark) && s.pid >= 0) pty_send(&s, "\x1b");
    }
    EXPECT_TRUE(pty_wait_exit(&s)) << kib << " KiB: still running\n" << pty_screen(&s);
    EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes)) << kib << " KiB";
    EXPECT_EQ(0, s.mouse) << kib << " KiB: mouse reports left on";
    EXPECT_EQ(std::vector<std::string>{}, exchange_file_paths()) << kib << " KiB";
    if (pty_exit_code(&s) == 0) return true;
    EXPECT_EQ(1, pty_exit_code(&s)) << kib << " KiB: wait status " << s.wait_status << "\n"
                                    << s.output;
    EXPECT_NE(std::string::npos, s.output.find("not enough memory")) << kib << " KiB\n" << s.output;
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
