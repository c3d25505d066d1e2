// Runs a program in a pseudo-terminal and reads its screen through libvterm.
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/write_all.h"
#include "process_run.h"

namespace {

// ANSI colour order back to PC order: ANSI 1 is red, PC 4 is red, and so on.
constexpr int pc_from_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// user is the session given to vterm_screen_set_callbacks; the returned 1 tells libvterm that the
// event was handled.
int on_bell(void* user) {
  ++static_cast<pty_session*>(user)->bells;
  return 1;
}

// Keeps the last value the program set for each of these properties. pty_click and pty_wheel go by
// mouse, and the end-of-run checks read all three.
int on_termprop(VTermProp prop, VTermValue* val, void* user) {
  auto* s = static_cast<pty_session*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible = val->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) s->alt_screen = val->boolean;
  if (prop == VTERM_PROP_MOUSE) s->mouse = val->number;
  return 1;
}

// The slots are positional (damage, moverect, movecursor, settermprop, bell, resize and two for
// scrollback), so on_termprop and on_bell must stay fourth and fifth. libvterm skips null ones.
const VTermScreenCallbacks screen_callbacks = {nullptr, nullptr, nullptr, on_termprop,
                                               on_bell, nullptr, nullptr, nullptr};

// Whatever the emulated terminal answers (status reports) goes back to the child.
void on_vterm_output(const char* bytes, size_t len, void* user) {
  // Mouse reports made by pty_click and pty_wheel take this way to the child too.
  write_all(static_cast<pty_session*>(user)->master, bytes, len);
}

// Overrides are applied in order and each first drops the earlier entry of its name, so of two
// settings of one name the last wins. ShellSession::options relies on this for VZ_CHILD_LOG.
std::vector<std::string> child_environment(const std::vector<std::string>& overrides) {
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  // Sanitizer settings of the test run reach the program under test too.
  for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = getenv(name)) env.push_back(std::string(name) + "=" + v);
  for (const std::string& o : overrides) {
    std::string name = o.substr(0, o.find('='));
    // The "=" is part of the comparison, so overriding TERM drops "TERM=xterm-256color" but would
    // leave "TERMINFO=..." alone.
    std::erase_if(
        env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (o.find('=') != std::string::npos) env.push_back(o);
  }
  return env;
}

[[noreturn]] void run_child(int slave, const pty_options& o, const std::vector<std::string>& env) {
  if (login_tty(slave) != 0) _exit(126);
  // The terminal alone: descriptors the test runner left open would change what a limit on
  // descriptors leaves the child.
  closefrom(3);
  if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
  std::vector<char*> argv, envp;
  argv.push_back(const_cast<char*>(o.program.c_str()));
  for (const std::string& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The test runner may have left signals blocked or ignored; the child starts clean.
  sigset_t none;
  sigemptyset(&none);
  for (int sig : o.blocked) sigaddset(&none, sig);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  execve(o.program.c_str(), argv.data(), envp.data());
  _exit(127);
}

// True when no child is left to wait for, whether reaped now or earlier. With WNOHANG a running
// child makes wait4 return 0, which gives false; with flags 0 the call blocks until the child
// ends.
bool reap(pty_session* s, int flags) {
  if (s->pid < 0) return true;
  int status = 0;
  pid_t r;
  do r = wait4(s->pid, &status, flags, &s->usage);
  while (r < 0 && errno == EINTR);
  if (r != s->pid) return false;
  s->wait_status = status;
  s->pid = -1;
  // Works after the child's end only because the session still holds the slave open, so pty_close
  // must reap before it closes that descriptor.
  tcgetattr(s->slave, &s->end_modes);
  return true;
}

// Hands bytes the program wrote to the emulated terminal: as they are, or on a Latin-1
// terminal each byte as its own code point.
void terminal_input(pty_session* s, const char* bytes, size_t n) {
  if (!s->latin1) {
    vterm_input_write(s->vt, bytes, n);
    return;
  }
  std::string utf8;
  for (size_t i = 0; i < n; ++i) {
    char buf[4];
    utf8.append(buf, static_cast<size_t>(utf8_encode(static_cast<unsigned char>(bytes[i]), buf)));
  }
  vterm_input_write(s->vt, utf8.data(), utf8.size());
}

// Reads whatever is there within ms; returns false when nothing more can come.
bool read_some(pty_session* s, int ms) {
  pollfd p = {s->master, POLLIN, 0};
  int r = poll(&p, 1, ms);
  if (r <= 0) return r == 0 || errno == EINTR;
  char buf[4096];
  ssize_t n = read(s->master, buf, sizeof buf);
  if (n <= 0) return n < 0 && (errno == EINTR || errno == EAGAIN);
  s->output.append(buf, static_cast<size_t>(n));
  terminal_input(s, buf, static_cast<size_t>(n));
  vterm_screen_flush_damage(s->screen);
  return true;
}

// Collects what a finished child left in the terminal's buffer. As the session itself holds the
// slave open, the master reports no hang-up, so 20 ms of silence is taken as the end.
void drain(pty_session* s) {
  while (s->master >= 0) {
    pollfd p = {s->master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) return;
    if (!read_some(s, 0)) return;
  }
}

// A steady clock keeps the deadlines right when the system time is changed.
int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool row_has(const pty_session* s, const std::string& text) {
  int rows = 0, cols = 0;
  vterm_get_size(s->vt, &rows, &cols);
  for (int r = 0; r < rows; ++r)
    if (pty_row(s, r).find(text) != std::string::npos) return true;
  return false;
}

// On false the cell is not filled in, and each caller falls back to its own value for a blank.
bool get_cell(const pty_session* s, int row, int col, VTermScreenCell* cell) {
  int rows = 0, cols = 0;
  vterm_get_size(s->vt, &rows, &cols);
  if (row < 0 || row >= rows || col < 0 || col >= cols) return false;
  return vterm_screen_get_cell(s->screen, VTermPos{row, col}, cell) != 0;
}

// A colour as an index 0-15 in ANSI order, matching RGB against the palette; -1 if none fits.
int ansi_index(const pty_session* s, const VTermColor& c) {
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  VTermState* state = vterm_obtain_state(s->vt);
  // A direct colour is compared with the first 16 palette entries, and the lowest matching index
  // wins.
  for (int i = 0; i < 16; ++i) {
    VTermColor p;
    vterm_state_get_palette_color(state, i, &p);
    vterm_state_convert_color_to_rgb(state, &p);
    if (p.rgb.red == c.rgb.red && p.rgb.green == c.rgb.green && p.rgb.blue == c.rgb.blue) return i;
  }
  return -1;
}

// Only the low three bits change order; bit 8, the bright half, is kept. ANSI 9 becomes 8 | 4 =
// 12, and -1 for no match passes through.
int pc_colour(int ansi) {
  return ansi < 0 ? -1 : (ansi & 8) | pc_from_ansi[ansi & 7];
}

}  // namespace

pty_session::~pty_session() {
  pty_close(this);
}

int pty_start(pty_session* s, const pty_options& o) {
  // A session may be started again: whatever the last run left is released first.
  pty_close(s);
  s->output.clear();
  s->wait_status = -1;
  s->bells = 0;
  s->cursor_visible = true;
  s->alt_screen = false;
  s->mouse = 0;
  s->usage = rusage{};
  winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(o.rows);
  ws.ws_col = static_cast<unsigned short>(o.cols);
  int slave = -1;
  if (openpty(&s->master, &slave, nullptr, nullptr, &ws) != 0) return -1;
  tcgetattr(slave, &s->start_modes);
  // The child must not hold our end: closing it is how a test hangs the terminal up.
  fcntl(s->master, F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env = child_environment(o.env);
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(slave);
    close(s->master);
    s->master = -1;
    errno = e;
    return -1;
  }
  if (pid == 0) run_child(slave, o, env);
  s->pid = pid;
  s->slave = slave;
  fcntl(s->slave, F_SETFD, FD_CLOEXEC);
  pty_screen_only(s, o.rows, o.cols, o.utf8);
  vterm_output_set_callback(s->vt, on_vterm_output, s);
  return 0;
}

void pty_screen_only(pty_session* s, int rows, int cols, bool utf8) {
  s->vt = vterm_new(rows, cols);
  // A Latin-1 terminal is emulated by handing libvterm each byte as the code point it is.
  vterm_set_utf8(s->vt, 1);
  s->latin1 = !utf8;
  s->screen = vterm_obtain_screen(s->vt);
  vterm_screen_set_callbacks(s->screen, &screen_callbacks, s);
  // A program that switches to the alternate screen gets one, so a test sees which is showing.
  vterm_screen_enable_altscreen(s->screen, 1);
  vterm_screen_reset(s->screen, 1);
}

void pty_feed(pty_session* s, const std::string& bytes) {
  s->output += bytes;
  terminal_input(s, bytes.data(), bytes.size());
  vterm_screen_flush_damage(s->screen);
}

void pty_send(pty_session* s, const std::string& bytes) {
  // A child that is gone reads nothing more: the test sees that in what it waits for.
  write_all(s->master, bytes.data(), bytes.size());
}

void pty_click(pty_session* s, int row, int col, int button) {
  // libvterm goes on reporting once the program has turned reporting off again; a terminal
  // does not, so the mode it was told last decides.
  if (s->mouse == VTERM_PROP_MOUSE_NONE) return;
  // The button events carry no position of their own; libvterm reports them at the last place the
  // mouse moved to.
  vterm_mouse_move(s->vt, row, col, VTERM_MOD_NONE);
  vterm_mouse_button(s->vt, button, true, VTERM_MOD_NONE);
  vterm_mouse_button(s->vt, button, false, VTERM_MOD_NONE);
}

void pty_wheel(pty_session* s, int row, int col, bool down) {
  if (s->mouse == VTERM_PROP_MOUSE_NONE) return;
  vterm_mouse_move(s->vt, row, col, VTERM_MOD_NONE);
  // Buttons 4 and 5 are wheel up and down; a wheel step has a press and no release.
  vterm_mouse_button(s->vt, down ? 5 : 4, true, VTERM_MOD_NONE);
}

void pty_pump(pty_session* s, int ms) {
  int64_t end = now_ms() + ms;
  for (int64_t left = ms; left > 0; left = end - now_ms()) {
    // Waits in slices of at most 50 ms so that the child's end is noticed between them: 120 ms of
    // silence is waited out as about 50, 50 and 20.
    if (!read_some(s, static_cast<int>(left > 50 ? 50 : left))) return;
    // reap also returns true when there is no child, so without the pid test pumping an ended
    // session would stop after one slice.
    if (s->pid >= 0 && reap(s, WNOHANG)) return drain(s);
  }
}

namespace {

constexpr int stuck_report_ms = 1000;

// What a wait that ran out found, for telling a slow machine from a stuck program: each
// process's state and where it sleeps, its children's, and how loaded the machine was.
void report_stuck(const pty_session& s, int timeout_ms) {
  std::string report = "pty wait ran out after " + std::to_string(timeout_ms) + " ms;";
  std::vector<pid_t> look;
  if (s.pid > 0) look.push_back(s.pid);
  for (size_t i = 0; i < look.size() && i < 8; ++i) {
    std::string p = std::to_string(look[i]);
    std::string wchan = read_file("/proc/" + p + "/wchan");
    report += " pid " + p + " state " + process_state(look[i]) + " in " +
              (wchan.empty() ? "?" : wchan) + ";";
    for (pid_t child : process_children(look[i])) look.push_back(child);
  }
  std::string load = read_file("/proc/loadavg");
  std::string memory = read_file("/proc/pressure/memory");
  report += " load " + load.substr(0, load.find('\n')) + "; memory pressure " +
            memory.substr(0, memory.find('\n'));
  std::fprintf(stderr, "%s\n", report.c_str());
}

}  // namespace

bool pty_wait_until(pty_session* s, const std::function<bool()>& done, int timeout_ms) {
  int64_t end = now_ms() + timeout_ms;
  while (!done()) {
    if (now_ms() >= end) {
      // Waits meant to run out, that something does not happen, are short.
      if (timeout_ms >= stuck_report_ms) report_stuck(*s, timeout_ms);
      return false;
    }
    bool ended = s->pid < 0;
    read_some(s, 20);
    if (ended) {
      drain(s);
      return done();
    }
    if (reap(s, WNOHANG)) drain(s);
  }
  return true;
}

bool pty_wait_text(pty_session* s, const std::string& text, int timeout_ms) {
  return pty_wait_until(
      s, [&] { return row_has(s, text); }, timeout_ms);
}

bool pty_wait_gone(pty_session* s, const std::string& text, int timeout_ms) {
  return pty_wait_until(
      s, [&] { return !row_has(s, text); }, timeout_ms);
}

bool pty_wait_exit(pty_session* s, int timeout_ms) {
  bool ok = pty_wait_until(
      s, [&] { return s->pid < 0; }, timeout_ms);
  // Needed when an earlier call had reaped the child: the wait then returns at once without
  // reading.
  if (ok) drain(s);
  return ok;
}

int pty_exit_code(const pty_session* s) {
  if (s->wait_status < 0 || !WIFEXITED(s->wait_status)) return -1;
  return WEXITSTATUS(s->wait_status);
}

int pty_exit_signal(const pty_session* s) {
  if (s->wait_status < 0 || !WIFSIGNALED(s->wait_status)) return 0;
  return WTERMSIG(s->wait_status);
}

void pty_resize(pty_session* s, int rows, int cols) {
  winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  vterm_set_size(s->vt, rows, cols);
  ioctl(s->master, TIOCSWINSZ, &ws);
}

// Kills and reaps first, then frees and closes. The handles are reset, so a second call does
// nothing, as when the destructor follows TearDown; output, wait_status and end_modes stay
// readable.
void pty_close(pty_session* s) {
  if (s->pid >= 0) {
    kill(s->pid, SIGKILL);
    reap(s, 0);
  }
  if (s->vt) vterm_free(s->vt);
  s->vt = nullptr;
  s->screen = nullptr;
  if (s->master >= 0) close(s->master);
  if (s->slave >= 0) close(s->slave);
  s->master = s->slave = -1;
}

std::string pty_row(const pty_session* s, int row) {
  int rows = 0, cols = 0;
  vterm_get_size(s->vt, &rows, &cols);
  std::string text;
  for (int c = 0; c < cols; ++c) {
    // Four bytes hold the longest UTF-8 sequence.
    char buf[4];
    text.append(buf, static_cast<size_t>(utf8_encode(pty_char(s, row, c), buf)));
  }
  return text;
}

std::string pty_screen(const pty_session* s) {
  int rows = 0, cols = 0;
  vterm_get_size(s->vt, &rows, &cols);
  std::string text;
  for (int r = 0; r < rows; ++r) text += pty_row(s, r) + "\n";
  return text;
}

uint32_t pty_char(const pty_session* s, int row, int col) {
  VTermScreenCell cell;
  // An empty cell has 0 as its first code point. Combining marks, kept in the later elements of
  // chars, are left out.
  if (!get_cell(s, row, col, &cell) || cell.chars[0] == 0) return ' ';
  return cell.chars[0];
}

std::string pty_cell_text(const pty_session* s, int row, int col) {
  VTermScreenCell cell;
  std::string text;
  if (!get_cell(s, row, col, &cell)) return text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] && cell.chars[i] <= 0x10FFFF; ++i) {
    char buf[4];
    text.append(buf, static_cast<size_t>(utf8_encode(cell.chars[i], buf)));
  }
  return text;
}

int pty_cell_width(const pty_session* s, int row, int col) {
  VTermScreenCell cell;
  return get_cell(s, row, col, &cell) ? cell.width : 0;
}

int pty_attr(const pty_session* s, int row, int col) {
  VTermScreenCell cell;
  if (!get_cell(s, row, col, &cell)) return 0x07;
  // The default test comes first because a default colour also carries RGB values, which might
  // match a palette entry or none.
  int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pc_colour(ansi_index(s, cell.fg));
  int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pc_colour(ansi_index(s, cell.bg));
  // The swap comes before bold, so bold brightens the colour that ends up in front. Default
  // colours reversed give 0x70, the bar wait_menu looks for; with bold as well they give 0x78.
  if (cell.attrs.reverse) std::swap(fg, bg);
  if (cell.attrs.bold && fg >= 0 && fg < 8) fg += 8;
  if (fg < 0 || bg < 0) return -1;
  return bg * 16 + fg;
}

// Gives the flags as stored: with reverse set, default_fg still speaks of the foreground before
// the swap. Off the screen the style is that of a plain default cell.
pty_style pty_cell_style(const pty_session* s, int row, int col) {
  pty_style style;
  VTermScreenCell cell;
  if (!get_cell(s, row, col, &cell)) return style;
  style.reverse = cell.attrs.reverse;
  style.bold = cell.attrs.bold;
  style.default_fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  style.default_bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  return style;
}

void pty_cursor(const pty_session* s, int* row, int* col) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(s->vt), &pos);
  *row = pos.row;
  *col = pos.col;
}

// Compared field by field because termios also holds members, such as the line speeds, that are
// not meant to count.
bool pty_same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
