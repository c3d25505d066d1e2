// Start-up: the command line, the colours, the exchange file and memory that runs out.
#include "shell/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "clean_shell.h"
#include "menu_text.h"
#include "process_run.h"
#include "shell/exchange_file.h"
#include "shell/fatal.h"
#include "shell/shell_state.h"
#include "term/terminal.h"
#include "test_console.h"
#include "test_dos.h"

namespace {

class Startup : public testing::Test {
 protected:
  void SetUp() override { start_clean_shell(); }
  void TearDown() override {
    test_dos_stop();
    shell_state_reset();
  }
};

// Runs the command line reader over words (the program name is added).
std::string parse(std::vector<std::string> words) {
  shell_state_reset();
  words.insert(words.begin(), "vurudoza");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST_F(Startup, CommandLine) {
  static const struct {
    std::vector<std::string> words;
    const char* menu;
    int fg, bg;
  } cases[] = {
      {{}, "vurudoza.asc", -1, -1},
      {{"-F14", "-B1", "MYMENU"}, "MYMENU", 14, 1},
      {{"MYMENU", "-F14"}, "MYMENU", -1, -1},
      {{"/F14", "MYMENU"}, "/F14", -1, -1},
      {{"-", "-f14", "M"}, "M", 14, -1},
      {{"-F+14"}, "vurudoza.asc", 14, -1},
      {{"-xB1"}, "vurudoza.asc", -1, 1},
      {{"-F"}, "vurudoza.asc", 0, -1},
      {{"-FB3"}, "vurudoza.asc", 0, -1},  // the first letter found ends the scan
      {{"-bf3"}, "vurudoza.asc", -1, 0},
      {{"-F20", "-B9"}, "vurudoza.asc", 20, 9},
      {{"-F3", "-F5"}, "vurudoza.asc", 5, -1},
      {{"a", "b"}, "a", -1, -1},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& w : c.words) joined += w + " ";
    EXPECT_EQ(c.menu, parse(c.words)) << joined;
    EXPECT_EQ(c.fg, shell.option_foreground) << joined;
    EXPECT_EQ(c.bg, shell.option_background) << joined;
  }
}

TEST_F(Startup, MouseOffWithAnMOrTheEnvironment) {
  static const struct {
    std::vector<std::string> words;
    const char* env;  // VURUDOZA_MOUSE, nullptr unset
    bool mouse;
  } cases[] = {
      {{}, nullptr, true},
      {{"-M"}, nullptr, false},
      {{"-m", "MENU"}, nullptr, false},
      {{"-xmB1"}, nullptr, false},
      {{"-FM"}, nullptr, true},  // the colour's number ends the scan
      {{"MENU", "-M"}, nullptr, true},
      {{}, "0", false},
      {{}, "1", true},
      {{}, "", true},
      {{}, "00", true},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& w : c.words) joined += w + " ";
    joined += c.env ? std::string("VURUDOZA_MOUSE=") + c.env : "unset";
    parse(c.words);
    test_dos.env.clear();
    if (c.env) test_dos.env["VURUDOZA_MOUSE"] = c.env;
    settle_mouse();
    EXPECT_EQ(c.mouse, shell.mouse) << joined;
  }
  parse({"-xmB1"});
  EXPECT_EQ(1, shell.option_background) << "the M does not end the scan";
}

// The menu's own bar goes over the formula; -F and -B change the normal colours only.
TEST_F(Startup, TheMenusBarAndTheOptionColours) {
  static const struct {
    const char* menu;
    std::vector<std::string> words;
    int normal, highlight;
  } cases[] = {
      {"s c f 15\ns c b 2\ns c h 0 7\n", {"/m.asc"}, 0x2F, 0x70},
      {"s c f 15\ns c b 2\ns c h 0 7\n", {"-F14", "-B1", "/m.asc"}, 0x1E, 0x70},
      {"s c f 15\ns c b 2\n", {"-F14", "-B1", "/m.asc"}, 0x1E, 0x69},
      {"s c h 0 7\n", {"-F0", "-B7", "/m.asc"}, 0x70, 0x07},  // the bar would not show
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    start_clean_shell();
    test_dos.files["/m.asc"] = std::string(c.menu) + "1 A a\n";
    std::vector<std::string> words = c.words;
    words.insert(words.begin(), "vurudoza");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    shell_start(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(c.normal, shell.normal_attr);
    EXPECT_EQ(c.highlight, shell.highlight_attr);
    remove_exchange_file();
    release_menu(shell.menu.first);
  }
}

TEST_F(Startup, ExchangePath) {
  static const struct {
    const char* cwd;
    int version;
    const char* path;
  } cases[] = {
      {"/", 7, "/.vz100000"},
      {"/work", 7, "/work/.vz100000"},
      {"/work/", 7, "/work/.vz100000"},
      {"/ab", 7, "/ab/.vz100000"},  // short names get their separator too
      {"/", 2, "/zedur$$$"},
      {"/work", 2, "/work/zedur$$$"},
  };
  for (const auto& c : cases) {
    start_clean_shell();
    test_dos.cwd = c.cwd;
    test_dos.major_version = c.version;
    make_exchange_file(1);
    EXPECT_EQ(c.path, shell.exchange_path) << c.cwd;
    EXPECT_EQ(1u, test_dos.files.count(c.path)) << c.cwd;
    EXPECT_EQ("", test_dos.files[c.path]) << c.cwd;
    remove_exchange_file();
    EXPECT_EQ(0u, test_dos.files.count(c.path)) << c.cwd;
  }
}

// Outside a trusted directory the file goes where only the user can write: the runtime
// directory when it is private, else a directory made for it, which goes at exit too.
TEST_F(Startup, ExchangeFileOutsideATrustedDirectory) {
  static const struct {
    const char* what;
    const char* runtime;  // XDG_RUNTIME_DIR, nullptr unset
    bool runtime_private;
    const char* tmp;  // TMPDIR, nullptr unset
    int fail_create;
    const char* path;
    const char* shared = nullptr;  // a path another account could change
  } cases[] = {
      {"a private runtime directory", "/run/user/7", true, "/t", 0, "/run/user/7/.vz100000"},
      {"one others may enter", "/run/user/7", false, nullptr, 0, "/tmp/vurudoza-100000/.vz100001"},
      {"a relative one", "run/user/7", true, nullptr, 0, "/tmp/vurudoza-100000/.vz100001"},
      {"none", nullptr, false, "/t/", 0, "/t/vurudoza-100000/.vz100001"},
      {"a relative TMPDIR", nullptr, false, "t", 0, "/tmp/vurudoza-100000/.vz100001"},
      {"a TMPDIR others could change", nullptr, false, "/t/", 0, "/tmp/vurudoza-100000/.vz100001",
       "/t"},
      {"nothing can be created", nullptr, false, nullptr, 13, "/tmp/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_clean_shell();
    test_dos.cwd = "/shared";
    if (c.runtime) test_dos.env["XDG_RUNTIME_DIR"] = c.runtime;
    if (c.runtime && c.runtime_private) test_dos.private_directories.insert(c.runtime);
    if (c.tmp) test_dos.env["TMPDIR"] = c.tmp;
    if (c.shared) test_dos.shared_paths.insert(c.shared);
    test_dos.fail_create = c.fail_create;
    make_exchange_file(0);
    EXPECT_EQ(c.path, shell.exchange_path);
    if (c.fail_create) {
      EXPECT_TRUE(test_dos.files.empty() && test_dos.directories.empty());
      continue;
    }
    EXPECT_EQ(1u, test_dos.files.count(c.path));
    remove_exchange_file();
    EXPECT_TRUE(test_dos.files.empty()) << "the file is removed";
    EXPECT_TRUE(test_dos.directories.empty()) << "and the directory made for it";
  }
}

TEST_F(Startup, FailedCreateKeepsThePathAndTheFile) {
  // A zedur$$$ that cannot be truncated belongs to someone else: never removed at exit.
  test_dos.cwd = "/w";
  test_dos.major_version = 2;
  test_dos.files["/w/zedur$$$"] = "theirs";
  test_dos.fail_create = 13;
  make_exchange_file(1);
  EXPECT_EQ("/w/zedur$$$", shell.exchange_path);
  remove_exchange_file();
  EXPECT_EQ("theirs", test_dos.files["/w/zedur$$$"]);

  start_clean_shell();
  test_dos.cwd = "/w";
  test_dos.fail_create = 13;
  make_exchange_file(1);
  EXPECT_EQ("/w/", shell.exchange_path);  // chain-aware programs still get a path
}

// Each fatal exit runs in a child process, on the real file services: exactly its message on
// standard error, nothing on standard output, status 1, and the exchange file gone.
TEST(FatalExit, WritesItsMessageOnlyAndRemovesTheExchangeFile) {
  static const struct {
    const char* what;
    void (*fatal)();
    const char* err;
  } cases[] = {
      {"message in two parts", [] { fatal_exit2("can't find ", "MENU"); }, "can't find MENU\n"},
      {"message in one", [] { fatal_exit("not enough memory"); }, "not enough memory\n"},
      {"a message that ends its line gets no second line end",
       [] { fatal_exit("no commands defined\n"); }, "no commands defined\n"},
  };
  std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell_state_reset();
    dos_use(nullptr);
    write_file(dir + "/.vz000001", "");
    ASSERT_EQ(1, hold_exchange_file(dir + "/.vz000001"));
    process_result r = run_in_child(c.fatal);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out);
    EXPECT_NE(0, access(shell.exchange_path.c_str(), F_OK)) << "exchange file left behind";
  }
  shell_state_reset();
  remove_tree(dir);
}

// The name held for the removal has a field of its own: a name that fits is held whole; a longer
// one is refused, never cut (a cut one would name another file), and its file removed at once.
TEST(ExchangeFile, ANameIsHeldWholeOrNotAtAll) {
  std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  std::string fits = dir + "/" + std::string(63, 'n');
  std::string longer = fits + "n";
  for (const std::string& path : {fits, longer}) {
    SCOPED_TRACE(path.size() - dir.size() - 1);
    shell_state_reset();
    dos_use(nullptr);
    write_file(fits, "");
    write_file(longer, "");
    bool held = path == fits;
    EXPECT_EQ(held ? 1 : 0, hold_exchange_file(path));
    EXPECT_EQ(held, access(path.c_str(), F_OK) == 0) << "a name refused is removed at once";
    remove_exchange_file();
    EXPECT_NE(0, access(path.c_str(), F_OK)) << "removed at the end";
    EXPECT_EQ(0, access((held ? longer : fits).c_str(), F_OK)) << "the other file is not touched";
  }
  shell_state_reset();
  remove_tree(dir);
}

// The shell's own blocks, in the order start-up takes them: the read buffer, one per item, the
// work buffer. Either buffer missing is the fatal "not enough memory"; an item that cannot be
// had ends the reading, and the items before it make the menu.
TEST(StartupMemory, EachBlockThatCannotBeHad) {
  static const struct {
    const char* what;
    int failing;  // the allocation that fails, 0 none
    int status;
    const char* out;  // the menu's labels, for a start that goes on
    const char* err;
  } cases[] = {
      {"every block there", 0, 0, "A|B|C", ""},
      {"no read buffer", 1, 1, "", "not enough memory\n"},
      {"no first item", 2, 1, "", "no commands defined\n"},
      {"no second item", 3, 0, "A", ""},
      {"no third item", 4, 0, "A|B", ""},
      {"no work buffer", 5, 1, "", "not enough memory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    process_result r = run_in_child([&] {
      start_clean_shell();
      test_dos.files["/m"] = "1 A a\n2 B b\n3 C c\n";
      test_dos.fail_allocation = c.failing;
      char name[] = "vurudoza", menu[] = "/m";
      char* argv[] = {name, menu, nullptr};
      menu_item* first = shell_start(2, argv);
      std::printf("%s", ring_labels(first).c_str());
    });
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
  }
}

// A menu the system had no descriptor to open is said so, the file and the reason on a line of
// their own, status 1: never "no commands defined", which would send the user to mend a menu
// that is fine.
TEST(StartupDescriptors, MenuThatCouldNotBeOpenedIsSaid) {
  process_result r = run_in_child([] {
    start_clean_shell();
    test_dos.files["/m"] = "1 A a\n";
    test_dos.fail_open = EMFILE;
    char name[] = "vurudoza", menu[] = "/m";
    char* argv[] = {name, menu, nullptr};
    shell_start(2, argv);
  });
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("vurudoza: cannot open /m: " + std::string(strerror(EMFILE)) + "\n", r.err);
  EXPECT_EQ("", r.out);
}

namespace {

// Takes whatever memory is left under a limit a little above what the process holds now.
void exhaust_memory() {
  std::string statm = read_file("/proc/self/statm");
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = std::stoul(statm) * sysconf(_SC_PAGESIZE) + (1u << 20);
  setrlimit(RLIMIT_AS, &limit);
  // Called through a pointer the compiler cannot see through, or it may leave the calls out.
  void* (*volatile take)(size_t) = std::malloc;
  for (size_t size = 4096; size > 0; size /= 4)
    while (take(size)) {
    }
}

}  // namespace

// Any other allocation that fails, before the terminal is taken over or after, ends the shell
// the same way: the terminal given back as it was found, the message, status 1, no exchange
// file; and with no memory left at all, the screen still left as it is, as for every fatal
// error (what was set aside for the way out is given back first).
TEST(StartupMemory, AnyAllocationThatFailsEndsWithTheMessage) {
#ifdef VZ_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator ends the process itself";
#endif
  static const struct {
    const char* what;
    bool taken_over, exhausted;
  } cases[] = {{"before the take-over", false, false},
               {"after it", true, false},
               {"after it, with no memory left", true, true}};
  std::string dir = make_temp_dir();
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  fcntl(master, F_SETFL, O_NONBLOCK);
  termios before{};
  ASSERT_EQ(0, tcgetattr(slave, &before));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir + "/.vz000001";
    write_file(path, "");
    process_result r = run_in_child([&] {
      shell_state_reset();
      dos_use(nullptr);
      setenv("TERM", "xterm", 1);
      install_out_of_memory_handler();
      hold_exchange_file(path);
      std::string error;
      if (c.taken_over && terminal_open_fds(slave, slave, &error) != 0)
        std::printf("%s", error.c_str());
      if (c.exhausted) exhaust_memory();
      // More than any machine has: the allocation fails whatever the limits.
      volatile size_t size = c.exhausted ? 16 : size_t{1} << 62;
      static_cast<void>(::operator new(size));
      std::printf("not reached");
    });
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("not enough memory\n", r.err);
    EXPECT_NE(0, access(path.c_str(), F_OK)) << "exchange file left behind";
    termios after{};
    ASSERT_EQ(0, tcgetattr(slave, &after));
    EXPECT_TRUE(after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag &&
                after.c_oflag == before.c_oflag)
        << "terminal modes not given back";
    std::string shown;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) shown.append(buf, n);
    EXPECT_EQ(std::string::npos, shown.find("\x1b[2J")) << "the screen was cleared";
  }
  close(master);
  close(slave);
  remove_tree(dir);
}

// The way out itself runs out of memory (giving the terminal back takes a little): the shell
// still ends with the message and status 1, the way a crash ends, allocating nothing more.
TEST(StartupMemory, ASecondFailureOnTheWayOutStillEndsWithTheMessage) {
#ifdef VZ_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator ends the process itself";
#endif
  process_result r = run_in_child([] {
    shell_state_reset();
    dos_use(nullptr);
    test_console_start();
    // Called through a pointer the compiler cannot see through, or it may leave the call out.
    test_console.on_close = [] {
      void* (*volatile take)(size_t) = ::operator new;
      take(size_t{1} << 62);
    };
    install_out_of_memory_handler();
    volatile size_t size = size_t{1} << 62;
    static_cast<void>(::operator new(size));
    std::printf("not reached");
  });
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("not enough memory\n", r.err);
}
