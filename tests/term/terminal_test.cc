// The real terminal backend in this process, over a pseudo-terminal: keys written to the master
// come back from read_key, and what the master receives is read through libvterm.
#include "term/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/mouse_report.h"
#include "pty_harness.h"

namespace {

constexpr int ctrl_s = 0x1F13;
constexpr int ctrl_q = 0x1011;

struct TerminalOnPty : testing::Test {
  int master = -1;
  int slave = -1;
  termios found{};     // the slave's settings before the backend took it
  pty_session screen;  // an emulated terminal fed with what the master receives
  std::string saved_term;
  bool had_term = false;

  void SetUp() override {
    if (const char* term = getenv("TERM")) {
      saved_term = term;
      had_term = true;
    }
    setenv("TERM", "xterm-256color", 1);
    winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, &ws));
    tcgetattr(slave, &found);
    pty_screen_only(&screen, 25, 80);
    console_use(nullptr);
    console_reset();
  }
  void TearDown() override {
    console_close();
    if (master >= 0) close(master);
    close(slave);
    if (had_term) {
      setenv("TERM", saved_term.c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

  void open_on(int in_fd, int out_fd) {
    std::string error;
    ASSERT_EQ(0, terminal_open_fds(in_fd, out_fd, &error)) << error;
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size()));
  }
  // Everything the master has received so far, fed to the emulated terminal too.
  std::string drain() {
    std::string got;
    char buf[4096];
    pollfd p = {master, POLLIN, 0};
    while (poll(&p, 1, 20) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    pty_feed(&screen, got);
    return got;
  }
  // Feeds the emulated terminal with what the master receives until it holds text after the
  // first `from` bytes (bounded).
  bool received(const std::string& text, size_t from = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen.output.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) pty_feed(&screen, std::string(buf, static_cast<size_t>(n)));
    }
    return true;
  }
  // Clears the console in the menu's colours, puts text at row 3, column 5 and flushes: true
  // once the terminal has received it.
  bool show_text(const std::string& text) {
    clear_screen(0x1E);
    set_cursor(3, 5);
    write_text(text.c_str(), static_cast<unsigned>(text.size()), 0x1E);
    size_t from = screen.output.size();
    console_flush();
    return received(text, from);
  }
  // Until bytes typed are there to be read on the slave (in raw mode), bounded.
  bool typed_arrived() {
    pollfd p = {slave, POLLIN, 0};
    return poll(&p, 1, 5000) == 1;
  }
};

constexpr char reporting_on[] = "\x1b[?1000h\x1b[?1006h";
constexpr char reporting_off[] = "\x1b[?1006l\x1b[?1000l";
// Every mouse mode a program may have left, turned off.
constexpr char every_mode_off[] =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";

TEST_F(TerminalOnPty, KeysTypedComeBackAsKeysAndCtrlSIsOneOfThem) {
  open_on(slave, slave);
  termios raw{};
  tcgetattr(slave, &raw);
  EXPECT_EQ(0u, raw.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(0u, raw.c_iflag & IXON) << "Ctrl+S would stop the output until Ctrl+Q";
  type("\x1b[B");
  EXPECT_EQ(key_down, read_key());
  type("\x13q");
  EXPECT_EQ(ctrl_s, read_key());
  EXPECT_EQ('q' | 0x1000, read_key());
  type("\x11");  // where Ctrl+S did stop the output, this starts it again
  EXPECT_EQ(ctrl_q, read_key());
  type("\x1b");
  EXPECT_EQ(key_escape, read_key()) << "a lone Escape, once its wait is over";
  type("\r");
  EXPECT_EQ(key_enter, read_key());
}

TEST_F(TerminalOnPty, EnterTypedBeforeTheTakeOverIsEnter) {
  type("\r");  // the cooked terminal queues it as a line feed
  pollfd p = {slave, POLLIN, 0};
  ASSERT_EQ(1, poll(&p, 1, 5000)) << "the line never reached the slave";
  open_on(slave, slave);
  EXPECT_EQ(key_enter, read_key());
}

TEST_F(TerminalOnPty, DrawsTheGridThenGivesTheTerminalBackAsFound) {
  open_on(slave, slave);
  ASSERT_TRUE(show_text("Hello"));
  EXPECT_EQ('H', static_cast<char>(pty_char(&screen, 3, 5)));
  EXPECT_EQ(0x1E, pty_attr(&screen, 3, 5));
  EXPECT_EQ(0x1E, pty_attr(&screen, 24, 79));
  pty_feed(&screen, "\x1b[?25l");  // as if hidden meanwhile: closing must show it again
  console_close();
  EXPECT_TRUE(received("\x1b[?25h"));
  EXPECT_TRUE(screen.cursor_visible);
  termios now{};
  tcgetattr(slave, &now);
  EXPECT_TRUE(pty_same_modes(found, now));
  // What comes next on the terminal (the user's prompt) shows in its own colours.
  int row = -1, col = -1;
  pty_cursor(&screen, &row, &col);
  pty_feed(&screen, "$");
  EXPECT_EQ(0x07, pty_attr(&screen, row, col));
}

// A wait for a key flushes first: with nothing changed since the last flush it sends nothing,
// and after any change it sends it, also for a console made afresh by as many operations.
TEST_F(TerminalOnPty, AFlushSendsNothingUntilTheConsoleChanges) {
  open_on(slave, slave);
  ASSERT_TRUE(show_text("Hello"));
  drain();
  console_flush();
  EXPECT_EQ("", drain());
  console_reset();
  ASSERT_TRUE(show_text("World"));
  EXPECT_EQ('W', static_cast<char>(pty_char(&screen, 3, 5)));
  set_cursor(10, 12);
  console_flush();
  drain();
  int row = -1, col = -1;
  pty_cursor(&screen, &row, &col);
  EXPECT_EQ(10, row);
  EXPECT_EQ(12, col);
}

// Each child gets the menu colours and a visible cursor, also from one program straight to the
// next (a hand-over, nothing drawn between) after the first left other colours and no cursor.
TEST_F(TerminalOnPty, ColoursAndCursorGoToEveryChild) {
  open_on(slave, slave);
  clear_screen(0x1E);
  console_flush();
  drain();
  console_release();
  std::string first = drain();
  EXPECT_NE(std::string::npos, first.find("\x1b[?25h")) << first;
  pty_feed(&screen, "x");
  EXPECT_EQ(0x1E, pty_attr(&screen, 0, 1));  // the child's plain output, in the menu colours
  pty_feed(&screen, "\x1b[31m\x1b[?25l");    // what the child leaves
  console_reclaim();
  console_release();
  std::string next = drain();
  EXPECT_NE(std::string::npos, next.find("\x1b[?25h")) << next;
  pty_feed(&screen, "y");
  EXPECT_EQ(0x1E, pty_attr(&screen, 0, 2)) << "the next child's text, in the menu colours";
  console_reclaim();
}

// The menu reads Ctrl+C, Ctrl+Z and Ctrl+\ as keys; a program gets the modes as found; between
// two programs (taken back, nothing drawn yet) Ctrl+C and Ctrl+\ signal again, so one typed
// there reaches the shell, while Ctrl+Z stays a byte for the next program. Once the menu reads
// keys again they are keys.
TEST_F(TerminalOnPty, CtrlCSignalsOnlyBetweenTwoPrograms) {
  open_on(slave, slave);
  auto modes = [&] {
    termios now{};
    tcgetattr(slave, &now);
    return now;
  };
  EXPECT_EQ(0u, modes().c_lflag & (ISIG | ICANON | ECHO)) << "at the menu";
  // The same modes each time, through a chain's hand-overs (set again from the kernel's own
  // image of them after the first times).
  for (int program = 1; program <= 4; ++program) {
    SCOPED_TRACE(program);
    console_release();
    EXPECT_TRUE(pty_same_modes(found, modes())) << "for a program";
    console_reclaim();
    termios between = modes();
    EXPECT_EQ(static_cast<unsigned>(ISIG), between.c_lflag & (ISIG | ICANON | ECHO));
    EXPECT_EQ(found.c_cc[VINTR], between.c_cc[VINTR]);
    EXPECT_EQ(found.c_cc[VQUIT], between.c_cc[VQUIT]);
    EXPECT_EQ(_POSIX_VDISABLE, between.c_cc[VSUSP]) << "Ctrl+Z would stop the shell alone";
  }
  type("\x1b[B");
  EXPECT_EQ(key_down, read_key());
  EXPECT_EQ(0u, modes().c_lflag & (ISIG | ICANON | ECHO)) << "at the menu again";
  console_release();
  console_reclaim();
  type("\x1b[A");
  EXPECT_EQ(key_up, read_key());
  EXPECT_EQ(0u, modes().c_lflag & (ISIG | ICANON | ECHO)) << "at the menu, set from its image";
}

// While a choice's programs run, and between two of them, SIGTSTP, SIGTTIN and SIGTTOU are
// ignored: Ctrl+Z is the program's, and the shell follows it. Once the choice is over the
// shell's own handlers are back, for a stop sent to it at the menu.
TEST_F(TerminalOnPty, StopSignalsAreTheProgramsUntilTheChoiceEnds) {
  open_on(slave, slave);
  auto ignored = [](int sig) {
    struct sigaction sa {};
    sigaction(sig, nullptr, &sa);
    return sa.sa_handler == SIG_IGN;
  };
  // A starter may have left one ignored (then it stays so); the test's own starter does not.
  auto stops = [&] {
    std::string s;
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) s += ignored(sig) ? '1' : '0';
    return s;
  };
  std::string at_menu = stops();
  for (int program = 1; program <= 2; ++program) {
    console_release();
    EXPECT_TRUE(ignored(SIGTSTP) && ignored(SIGTTIN) && ignored(SIGTTOU)) << program;
    console_reclaim();
    EXPECT_TRUE(ignored(SIGTSTP) && ignored(SIGTTIN) && ignored(SIGTTOU)) << "between";
  }
  console_lend_end();
  EXPECT_EQ(at_menu, stops()) << "after the choice";
}

TEST_F(TerminalOnPty, HangUpReadsAsEscape) {
  open_on(slave, slave);
  close(master);
  master = -1;
  EXPECT_EQ(key_escape, read_key());
  EXPECT_EQ(1, console_key_waiting());
  EXPECT_EQ(key_escape, read_key());
}

// Standard input and output as two opens of the terminal (the shell started with < /dev/tty):
// each has flags of its own, and a child that leaves input non-blocking must not pass that on
// to the next child. As one open (a dup of the other) they share them.
TEST_F(TerminalOnPty, FileFlagsOfSeparateOpensAreRestoredAfterAChild) {
  for (bool one_open : {false, true}) {
    SCOPED_TRACE(one_open ? "one open" : "two opens");
    int in = open(ptsname(master), O_RDWR | O_NOCTTY);
    int out = one_open ? dup(in) : open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    open_on(in, out);
    for (int leaves : {in, out}) {
      SCOPED_TRACE(leaves == in ? "input" : "output");
      console_release();
      fcntl(leaves, F_SETFL, fcntl(leaves, F_GETFL) | O_NONBLOCK);  // what the child does
      console_reclaim();
      console_release();  // the next child gets
      EXPECT_EQ(0, fcntl(in, F_GETFL) & O_NONBLOCK);
      EXPECT_EQ(0, fcntl(out, F_GETFL) & O_NONBLOCK);
      console_reclaim();
    }
    console_close();
    close(in);
    close(out);
  }
}

// Clicks count only while read_key waits: reporting goes on there, off for the picture, a
// child and the end; reports that came meanwhile never reach a child, keys typed with them
// stay for the menu.
TEST_F(TerminalOnPty, ClickReportsOnlyWhileTheMenuWaits) {
  open_on(slave, slave);
  // During the start picture reporting is off: a report that comes all the same is no key.
  type("\x1b[<0;51;7M");
  ASSERT_TRUE(typed_arrived());
  EXPECT_EQ(0, console_key_waiting());
  type("q");
  ASSERT_TRUE(typed_arrived());
  EXPECT_EQ(1, console_key_waiting());
  EXPECT_EQ('q' | 0x1000, read_key());
  type("\x1b[<0;51;7M");
  mouse_report m;
  ASSERT_EQ(1, mouse_from_value(read_key(), &m)) << "the wait turned reporting on";
  EXPECT_EQ(mouse_left, m.button);
  EXPECT_EQ(6, m.row);
  EXPECT_EQ(50, m.col);
  ASSERT_TRUE(received(reporting_on));
  EXPECT_EQ(VTERM_PROP_MOUSE_CLICK, screen.mouse);

  // A child is started with a release, a Down and a wheel turn still unread.
  type("\x1b[<0;51;7m\x1b[B\x1b[<64;1;1M");
  ASSERT_TRUE(typed_arrived());
  size_t mark = screen.output.size();
  console_release();
  ASSERT_TRUE(received(reporting_off, mark));
  EXPECT_EQ(0, screen.mouse);
  termios child{};
  tcgetattr(slave, &child);
  cfmakeraw(&child);  // as a child that reads byte by byte sees it
  tcsetattr(slave, TCSANOW, &child);
  pollfd p = {slave, POLLIN, 0};
  EXPECT_EQ(0, poll(&p, 1, 50)) << "the child would read something";
  console_reclaim();
  EXPECT_EQ(key_down, read_key()) << "the Down typed ahead is the menu's";

  // The next start picture turns reporting off.
  type("\x1b[<0;51;7M");
  ASSERT_EQ(1, mouse_from_value(read_key(), &m));
  mark = screen.output.size();
  EXPECT_EQ(0, console_key_waiting());
  EXPECT_TRUE(received(reporting_off, mark));
  mark = screen.output.size();
  console_close();
  EXPECT_TRUE(received(every_mode_off, mark)) << "the end turns it off whatever came before";
  EXPECT_EQ(0, screen.mouse);
}

// More reports than one read takes (the queue holds 512 bytes), ending exactly where a read
// ends: the drain goes on reading until nothing is left, and the key after them is kept.
TEST_F(TerminalOnPty, ReportsPastOneReadNeverReachAChild) {
  open_on(slave, slave);
  type("\x1b[<0;51;7M");
  mouse_report m;
  ASSERT_EQ(1, mouse_from_value(read_key(), &m));
  std::string reports;
  for (int i = 0; i < 50; ++i) reports += "\x1b[<0;51;7M";  // 10 bytes each
  reports += "\x1b[<65;10;10M";                             // and 12: one read's worth
  ASSERT_EQ(512u, reports.size());
  type(reports + reports + "\x1b[B");
  int queued = 0;
  for (int tries = 0; tries < 500 && queued < 1027; ++tries) {
    ioctl(slave, FIONREAD, &queued);
    if (queued < 1027) usleep(1000);
  }
  ASSERT_EQ(1027, queued);
  console_release();
  termios child{};
  tcgetattr(slave, &child);
  cfmakeraw(&child);  // counted as a child that reads byte by byte would see them
  tcsetattr(slave, TCSANOW, &child);
  int left = -1;
  ioctl(slave, FIONREAD, &left);
  EXPECT_EQ(0, left) << "bytes left for the child";
  console_reclaim();
  EXPECT_EQ(key_down, read_key());
}

}  // namespace
