// The terminal backend: raw mode, reading keys and clicks (through the input queue) with
// typed-ahead bytes kept, flushes of the grid, the terminal lent to children, suspend and resume,
// and giving the terminal back on every way out.
#include "term/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/console.h"
#include "platform/exit_signal.h"
#include "platform/keys.h"
#include "platform/mouse_report.h"
#include "platform/write_all.h"
#include "term/caps.h"
#include "term/glyph.h"
#include "term/grid.h"
#include "term/input.h"
#include "term/lending.h"
#include "term/mouse_mode.h"
#include "term/resize_and_stop.h"

namespace {

// The backend's hold on the terminal; it exists once because a process has one console.
struct terminal_state {
  bool open = false;
  bool raw = false;  // raw settings are in force
  int in_fd = -1;    // the terminal's descriptors: keys come from in_fd, output goes to out_fd
  int out_fd = -1;
  termios original{};             // the settings found at open, restored on every way out
  term_caps caps;                 // what to send it and what its keys send
  glyph_mode mode = glyph_ascii;  // how code page 437 bytes are shown on it
  term_grid grid;                 // what it shows
  input_queue in;                 // bytes read but not yet taken as keys
  lend_state lend;                // what a child may change, and the screen it left
  mouse_state mouse;              // click reports: whether there are any, whether on now
  std::string out;                // output of one flush, reused
  char crash_text[256] = {};      // what the crash handler writes: blank screen, cursor on
  size_t crash_len = 0;
};

terminal_state t;

int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void write_out(const std::string& s) {
  // A terminal that is gone can show nothing more: the failure is not the caller's to handle.
  write_all(t.out_fd, s.data(), s.size());
}

int enter_raw() {
  if (t.raw) return 0;
  termios raw = t.original;
  // Enter arrives as CR, so Ctrl+J stays a key of its own; Ctrl+S and Ctrl+Q are keys, not
  // flow control; all eight bits pass (UTF-8); a break is not an interrupt.
  raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  // Every cell is placed by cursor address, so output needs no newline translation.
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  // No echo over the picture, bytes as typed (no line editing), and Ctrl+C, Ctrl+Z and
  // Ctrl+backslash as bytes, so the shell restores the terminal itself before it ends or stops.
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  // A read returns once one byte is there; poll does all waiting.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued. No drain is needed either: output
  // is translated as it is written, so what is queued already has the settings it was sent
  // under, and waiting for the terminal to take it would cost every hand-over a round trip.
  if (tcsetattr(t.in_fd, TCSANOW, &raw) != 0) return -1;
  t.raw = true;
  return 0;
}

void leave_raw() {
  if (!t.raw) return;
  tcsetattr(t.in_fd, TCSANOW, &t.original);
  t.raw = false;
}

void read_size() {
  winsize ws = {};
  bool known = ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
  t.grid.rows = known ? ws.ws_row : screen_rows;
  t.grid.cols = known ? ws.ws_col : screen_cols;
}

void flush_now(const char* extra = "") {
  if (!t.open) return;
  t.out.clear();
  lend_put_drawing(&t.lend, &t.out);
  grid_render(&t.grid, console_grid(), t.caps, t.mode, &t.out);
  t.out += extra;
  if (!t.out.empty()) write_out(t.out);
}

// Colours off, cursor visible: how the terminal looks to whoever comes after us.
std::string plain_state() {
  std::string s;
  put_cap(&s, t.caps.sgr0);
  put_cap(&s, t.caps.cnorm);
  return s;
}

// A terminal too small for the grid shows only the notice, which nobody should find under
// their prompt: it is erased in the terminal's own colours (the cursor goes home) instead.
void blank_small_screen() {
  std::string s;
  put_attr(&s, t.caps, t.grid.attr, 0x07);
  put_cap(&s, t.caps.clear);
  write_out(s);
  grid_invalidate(&t.grid);
  t.grid.attr = 0x07;
}

void on_crash() {
  if (t.raw) tcsetattr(t.in_fd, TCSANOW, &t.original);
  mouse_off_now(t.mouse, t.out_fd);
  if (t.crash_len) {
    ssize_t ignored = write(t.out_fd, t.crash_text, t.crash_len);
    (void)ignored;
  }
}

// Click reports off: only the selection loop's wait takes them. always: also when we did not
// turn them on (a child may have). Returns 1 when they were on.
int mouse_off(bool always = false) {
  std::string s;
  int was = mouse_put_off(&t.mouse, &s, always);
  if (!s.empty()) write_out(s);
  return was;
}

void suspend() {
  flush_now();
  mouse_off();
  std::string s = plain_state();
  // The job-control message and the prompt go below the picture, not over it.
  put_move(&s, t.caps, std::min(t.grid.rows, screen_rows) - 1, 0);
  s += "\r\n";
  write_out(s);
  leave_raw();
  term_stop_self();
  enter_raw();
  read_size();
  grid_invalidate(&t.grid);
  flush_now();
}

// Acts on what the signal handlers recorded.
void service_events() {
  check_exit_signal();
  if (term_take_stop()) suspend();
  if (term_take_continue()) {
    // Stopped from outside: whoever ran meanwhile may have changed the modes and the screen.
    t.raw = false;
    t.mouse.on = false;  // so the key wait turns reporting on again
    enter_raw();
    read_size();
    grid_invalidate(&t.grid);
  }
  if (term_take_resize()) {
    read_size();
    grid_invalidate(&t.grid);
  }
}

// Waits up to usec (-1: without end) for input and takes what is there. Returns 1 when bytes
// came, 0 on time-out or end of input, -1 when a signal interrupted the wait.
int pull(int64_t usec) {
  if (t.in.ended) return 0;
  pollfd p = {t.in_fd, POLLIN, 0};
  timespec ts = {static_cast<time_t>(usec / 1000000), static_cast<long>(usec % 1000000) * 1000};
  // A signal that came after the caller last looked would be recorded but not wake a wait that
  // began later: with them blocked, look once more, then let ppoll unblock them atomically.
  sigset_t watched, was;
  sigemptyset(&watched);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&watched, sig);
  term_signals_add(&watched);
  sigprocmask(SIG_BLOCK, &watched, &was);
  if (pending_exit_signal() || term_events_pending()) {
    sigprocmask(SIG_SETMASK, &was, nullptr);
    return -1;
  }
  int r = ppoll(&p, 1, usec < 0 ? nullptr : &ts, &was);
  int saved = errno;
  sigprocmask(SIG_SETMASK, &was, nullptr);
  errno = saved;
  if (r < 0) {
    if (errno == EINTR) return -1;
    input_end(&t.in);
    return 0;
  }
  if (r == 0) return 0;
  if (!(p.revents & POLLIN)) {
    input_end(&t.in);  // hang-up or error with nothing left to read
    return 0;
  }
  size_t room = input_room(t.in);
  if (room == 0) return 1;
  unsigned char bytes[sizeof t.in.pending];
  ssize_t n = read(t.in_fd, bytes, room);
  if (n > 0) {
    input_take(&t.in, bytes, static_cast<size_t>(n), now_us());
    return 1;
  }
  if (n < 0 && errno == EINTR) return -1;
  if (n < 0 && errno == EAGAIN) return 0;
  input_end(&t.in);  // 0: end of input; EIO: the terminal hung up
  return 0;
}

// Turns click reports off, then reads what came meanwhile and drops the reports: the program
// the terminal goes to would read them as typing. Other bytes stay queued for the menu (a queue
// full of them leaves the rest to the program, as without a mouse). A report cut off at the end
// gets a moment for its rest, which a terminal sends in the same write.
void mouse_quiet() {
  if (!mouse_off()) return;
  int64_t until = now_us() + input_escape_wait_us;
  for (;;) {
    int cut = 0;
    do cut = input_drop_mouse(&t.in, t.caps.keys);
    while (input_room(t.in) > 0 && pull(0) > 0);
    int64_t left = until - now_us();
    if (!cut || input_room(t.in) == 0 || left <= 0 || pull(left) <= 0) return;
  }
}

// The next complete key or mouse report, or -1. A report counts only while reporting is on and
// the grid is showing (not the too-small notice). Ctrl+Z suspends here and never reaches the
// menu; Ctrl+C is a key like any other (raw mode sends no signal for it).
int settle_key() {
  for (;;) {
    int key = input_key(&t.in, t.caps.keys, now_us());
    mouse_report m;
    if (mouse_from_value(key, &m) && (!t.mouse.on || grid_too_small(t.grid))) continue;
    if (key != key_ctrl_z) return key;
    suspend();
  }
}

int next_key() {
  flush_now();
  if (input_kept(t.in)) return input_key(&t.in, t.caps.keys, now_us());
  for (;;) {
    service_events();
    int key = settle_key();
    if (key >= 0) return key;
    int64_t wait = input_wait_us(t.in, now_us());
    // Only now is the menu waiting for the user: clicks are taken until the next non-key call.
    std::string on;
    mouse_put_on(&t.mouse, &on);
    flush_now(on.c_str());
    pull(wait);
  }
}

// While the notice hides the menu no key may move or run what the user cannot see: only Escape
// (the user is never trapped) and Ctrl+Z (in settle_key) do anything; every other key beeps.
int term_read_key() {
  for (;;) {
    int key = next_key();
    if (key == key_escape || !grid_too_small(t.grid)) return key;
    flush_now("\a");
  }
}

void term_beep() {
  flush_now("\a");
}

void term_flush() {
  mouse_off();
  flush_now();
}

int term_key_waiting() {
  mouse_off();
  service_events();
  if (input_kept(t.in)) return 1;
  while (input_room(t.in) > 0 && pull(0) > 0) {
  }
  input_keep(&t.in, settle_key());
  // Bytes still being decided (an Escape, say) are a key being typed: hurry all the same.
  return input_waiting(t.in);
}

void term_pace(int usec) {
  mouse_off();
  flush_now();
  int64_t end = now_us() + std::max(usec, 0);
  for (;;) {
    service_events();
    int64_t left = end - now_us();
    if (left <= 0 || t.in.ended) return;
    if (pull(left) > 0) return;  // a key came: the caller will want to hurry
  }
}

void term_release() {
  mouse_quiet();
  if (lend_screen_changed(t.lend, console_grid())) flush_now();
  // The child's plain output appears in the menu colours, with a visible cursor: every child
  // of a chain is given them, whatever the one before it left.
  int attr = console_grid().clear_attr;
  std::string s;
  put_attr(&s, t.caps, t.grid.attr, attr);
  put_cap(&s, t.caps.cnorm);
  write_out(s);
  t.grid.attr = attr;
  leave_raw();
  term_signals_default_stop();
}

void term_reclaim() {
  lend_take_back(&t.lend, t.in_fd, t.out_fd, console_grid());
  enter_raw();
  term_signals_install();
  read_size();
  grid_invalidate(&t.grid);  // the child drew over our screen
}

void term_close(bool blank);

const console_backend terminal_backend = {term_read_key,    term_beep, term_flush,
                                          term_key_waiting, term_pace, term_release,
                                          term_reclaim,     term_close};

void term_close(bool blank) {
  if (!t.open) return;
  mouse_off(true);
  if (blank && grid_too_small(t.grid)) {
    blank_small_screen();
  } else if (blank) {
    flush_now();
  }
  // What undoes a child's modes repaints nothing, but leaving the alternate screen also puts
  // the cursor back where that screen was entered: it stays where the child left it, so what
  // follows (a fatal message) comes after the child's words, not over them.
  std::string s, undo;
  lend_put_drawing(&t.lend, &undo);
  if (!undo.empty()) {
    put_cap(&s, t.caps.sc);
    s += undo;
    put_cap(&s, t.caps.rc);
  }
  s += plain_state();
  write_out(s);
  leave_raw();
  term_signals_restore();
  set_crash_restore(nullptr);
  term_caps_unload();
  t.open = false;
  if (console_grid().backend == &terminal_backend) console_use(nullptr);
}

bool locale_is_utf8() {
  // Only to learn the character set of the locale the environment names, found as setlocale
  // would find it (one that is not there leaves C); the shell's own text rules stay in the C
  // locale. A locale object of its own gives the same answer as setting and restoring the global
  // locale, for about 190 KiB less peak memory.
  locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (!named) return false;
  bool utf8 = std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
  freelocale(named);
  return utf8;
}

// Bytes typed before the take-over, still queued on the terminal.
size_t typed_ahead(int fd) {
  int ahead = 0;
  return ioctl(fd, FIONREAD, &ahead) == 0 && ahead > 0 ? static_cast<size_t>(ahead) : 0;
}

}  // namespace

int terminal_open_fds(int in_fd, int out_fd, std::string* error) {
  if (t.open) return 0;
  if (!isatty(in_fd)) {
    *error = "standard input is not a terminal";
    return -1;
  }
  if (!isatty(out_fd)) {
    *error = "standard output is not a terminal";
    return -1;
  }
  termios original{};
  if (tcgetattr(in_fd, &original) != 0) {
    *error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return -1;
  }
  t = terminal_state{};
  t.in_fd = in_fd;
  t.out_fd = out_fd;
  t.original = original;
  t.out.reserve(4096);  // a whole showing fits: one allocation, not one per doubling
  // An unknown TERM gets the built-in description; one that cannot place the cursor could show
  // no grid, only escape sequences as text, and is refused before anything is sent.
  int loaded = term_caps_load(&t.caps);
  if (loaded == caps_no_cursor) {
    term_caps_unload();
    *error = std::string("the terminal (TERM=") + getenv("TERM") + ") cannot place the cursor";
    return -1;
  }
  if (loaded != 0) t.caps = term_caps_ansi();
  t.mode = glyph_mode_for(locale_is_utf8(), t.caps);
  lend_open(&t.lend, in_fd, out_fd, t.caps);
  mouse_open(&t.mouse, mouse_supported(std::getenv("TERM"), t.caps.mouse));
  if (enter_raw() != 0) {
    *error = std::string("cannot set the terminal modes: ") + std::strerror(errno);
    term_caps_unload();
    return -1;
  }
  // A crash cannot draw the grid, but it can leave the same blank screen as every other way out.
  std::string crash;
  put_cap(&crash, t.caps.sgr0);
  put_cap(&crash, t.caps.clear);
  put_cap(&crash, t.caps.cnorm);
  t.crash_len = std::min(crash.size(), sizeof t.crash_text);
  std::memcpy(t.crash_text, crash.data(), t.crash_len);
  set_crash_restore(on_crash);
  term_signals_install();
  read_size();
  // The cooked terminal turned carriage returns into line feeds unless told otherwise.
  bool lf_is_cr = (original.c_iflag & ICRNL) && !(original.c_iflag & INLCR);
  input_reset(&t.in, typed_ahead(in_fd), lf_is_cr);
  t.open = true;
  console_use(&terminal_backend);
  if (!t.caps.enacs.empty()) {
    std::string s;
    put_cap(&s, t.caps.enacs);
    write_out(s);
  }
  return 0;
}

void terminal_use_mouse(bool wanted) {
  if (!wanted) mouse_off();
  t.mouse.wanted = wanted;
}
