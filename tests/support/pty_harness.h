// Runs a program in a pseudo-terminal and reads its screen through libvterm, for end-to-end tests.
//
// Typical use (the shell itself is started with shell_options, see shell_session.h):
//   pty_options o;
//   o.program = "/bin/sh";
//   o.args = {"-c", "printf Velmora; read x"};
//   pty_session s;
//   ASSERT_EQ(0, pty_start(&s, o));
//   ASSERT_TRUE(pty_wait_text(&s, "Velmora"));
//   pty_send(&s, "\n");
//   ASSERT_TRUE(pty_wait_exit(&s));
//   EXPECT_EQ(0, pty_exit_code(&s));
//   EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
// (Fill pty_options field by field: -Werror rejects designated initialisers that skip fields.)
// Every wait is bounded (5 s by default) and returns false when it runs out, so no test hangs.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

struct pty_options {
  std::string program;            // path of the binary to run
  std::vector<std::string> args;  // the words after argv[0] (argv[0] is program)
  std::vector<std::string> env;   // "NAME=value" overrides, or "NAME" to remove it
  std::string cwd;                // working directory of the child; empty keeps ours
  int rows = 25;                  // size of the pseudo-terminal
  int cols = 80;
  bool utf8 = true;          // the emulated terminal reads UTF-8; else a byte a character (Latin-1)
  std::vector<int> blocked;  // signals the child starts with blocked, as a parent may leave
};

// One program in one pseudo-terminal. The child's environment is PATH, HOME and the sanitizer
// options from ours, plus
// TERM=xterm-256color and LANG=C.UTF-8 (LC_ALL removed), then pty_options::env on top.
struct pty_session {
  pid_t pid = -1;       // the child, -1 once reaped
  int master = -1;      // our end of the pseudo-terminal
  int slave = -1;       // kept open so the child's termios can be read at any time
  VTerm* vt = nullptr;  // the emulated terminal fed with everything the child writes
  VTermScreen* screen = nullptr;
  std::string output;     // every byte the child wrote, in order (for byte counts)
  termios start_modes{};  // the slave's termios before the child ran
  termios end_modes{};    // the slave's termios when the child had ended
  int wait_status = -1;   // from waitpid, -1 while running
  int bells = 0;          // BEL bytes seen
  bool cursor_visible = true;
  bool alt_screen = false;  // the alternate screen is showing (screen reads read that one)
  int mouse = 0;            // the mouse reports asked for: a VTERM_PROP_MOUSE_* value, 0 none
  rusage usage{};           // CPU time and the like of the child, once reaped
  bool latin1 = false;      // the terminal reads a byte a character, as ISO-8859-1
  ~pty_session();
};

// Starts the program. Returns 0, or -1 (errno set) when the pseudo-terminal or fork failed.
// An exec failure shows up as exit code 127.
int pty_start(pty_session* s, const pty_options& options);
// An emulated screen with no child behind it, for feeding output built in the test itself.
void pty_screen_only(pty_session* s, int rows, int cols, bool utf8 = true);  // else Latin-1
// Feeds bytes to the emulated screen as if the child had written them.
void pty_feed(pty_session* s, const std::string& bytes);
// Sends bytes as if typed.
void pty_send(pty_session* s, const std::string& bytes);
// Clicks button (1 left, 2 middle, 3 right) on a cell: pressed, then let go. The emulated
// terminal reports both in the form the child asked for, and nothing when it asked for none.
void pty_click(pty_session* s, int row, int col, int button = 1);
// Turns the wheel one step, down or up, over a cell; reported as pty_click's are.
void pty_wheel(pty_session* s, int row, int col, bool down);
// Reads what the child writes for up to ms milliseconds (less if it ends).
void pty_pump(pty_session* s, int ms);
// Reads output until done() holds or timeout_ms passes; returns done()'s last value.
bool pty_wait_until(pty_session* s, const std::function<bool()>& done, int timeout_ms = 5000);
// Until the screen shows this UTF-8 text somewhere within one row.
bool pty_wait_text(pty_session* s, const std::string& text, int timeout_ms = 5000);
// Until the screen no longer shows it.
bool pty_wait_gone(pty_session* s, const std::string& text, int timeout_ms = 5000);
// Until the child has ended; then end_modes and wait_status are set and its output is drained.
bool pty_wait_exit(pty_session* s, int timeout_ms = 5000);
// Exit code, or -1 when the child was killed by a signal or is still running.
int pty_exit_code(const pty_session* s);
// Terminating signal, or 0.
int pty_exit_signal(const pty_session* s);
// Changes the size of the pseudo-terminal (the child gets SIGWINCH) and of the emulated screen.
void pty_resize(pty_session* s, int rows, int cols);
// Kills a child that is still running and releases everything; the destructor calls it.
void pty_close(pty_session* s);

// Screen reading. Row and column start at 0; cells off the screen read as blanks.
std::string pty_row(const pty_session* s, int row);         // UTF-8, blank cells as spaces
std::string pty_screen(const pty_session* s);               // all rows, each ending in '\n'
uint32_t pty_char(const pty_session* s, int row, int col);  // code point, blank as ' '
// What a cell shows in UTF-8, its combining marks with it ("" for a blank, and for the right
// half of a wide character), and how many columns the terminal gave it.
std::string pty_cell_text(const pty_session* s, int row, int col);
int pty_cell_width(const pty_session* s, int row, int col);
// The PC attribute (background * 16 + foreground) of a cell: the terminal's default colours
// read as 7 on 0, bold lifts a dark foreground to its bright twin.
int pty_attr(const pty_session* s, int row, int col);
// How a cell is drawn, beyond its PC attribute: for terminals without colour, and to tell the
// terminal's own colours from colours sent.
struct pty_style {
  bool reverse = false;
  bool bold = false;
  bool default_fg = true;  // the terminal's default foreground, not one sent
  bool default_bg = true;
};
pty_style pty_cell_style(const pty_session* s, int row, int col);
void pty_cursor(const pty_session* s, int* row, int* col);

// True when the settings a program can change (flags and control characters) are equal.
bool pty_same_modes(const termios& a, const termios& b);
