// The terminal backend: raw mode, key reading with typed-ahead bytes kept, flushes of the grid,
// hand-over to children, suspend and resume, and giving the terminal back on every way out.
#include "term/terminal.h"

#include <fcntl.h>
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
#include <cstring>
#include <initializer_list>

#include "platform/console.h"
#include "platform/exit_signal.h"
#include "platform/key_decode.h"
#include "platform/write_all.h"
#include "term/caps.h"
#include "term/glyph.h"
#include "term/grid.h"
#include "term/keys.h"
#include "term/reset.h"
#include "term/signals.h"

namespace {

// How long an Escape waits for the rest of a sequence: terminals send one in a single write,
// so a pause this long means the user pressed Escape alone.
constexpr int64_t escape_wait_us = 25000;

// The backend's hold on the terminal; it exists once because there is one controlling terminal.
struct terminal_state {
  bool open = false;
  bool raw = false;    // raw settings are in force
  termios original{};  // the settings found at open, restored on every way out
  int in_flags = -1;   // file status flags of standard input and output found at open
  int out_flags = -1;
  term_caps caps;
  glyph_mode mode = glyph_ascii;
  key_table keys;
  term_grid grid;
  unsigned char pending[512];  // bytes read but not yet turned into keys
  size_t pending_n = 0;
  int64_t last_byte_us = 0;    // when the newest pending byte came
  int ready_key = -1;          // a key key_waiting decoded, for the next read_key
  bool input_ended = false;    // end of input or hang-up: every read is Escape from now on
  size_t ahead_left = 0;       // bytes typed before the take-over that are still to be read
  bool pending_ahead = false;  // every pending byte was typed before the take-over
  std::string out;             // output of one flush, reused
  screen_cell reclaimed[screen_cells];  // the grid when a child handed the terminal back
  int reclaimed_row = 0;
  int reclaimed_col = 0;
  bool reclaimed_valid = false;  // nothing was flushed since: the child's screen is showing
  bool child_modes = false;      // a child ran since we last drew: its modes may still be on
  std::string child_reset;       // what undoes them: the normal screen, the cursor shown
  char crash_text[256] = {};     // what the crash handler writes: colours off, cursor on
  size_t crash_len = 0;
};

terminal_state t;

int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void write_all(const std::string& s) {
  // A terminal that is gone can show nothing more: the failure is not the caller's to handle.
  ::write_all(STDOUT_FILENO, s.data(), s.size());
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
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return -1;
  t.raw = true;
  return 0;
}

void leave_raw() {
  if (!t.raw) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &t.original);
  t.raw = false;
}

void read_size() {
  winsize ws = {};
  bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
  t.grid.rows = known ? ws.ws_row : screen_rows;
  t.grid.cols = known ? ws.ws_col : screen_cols;
}

void flush_now(const char* extra = "") {
  if (!t.open) return;
  t.reclaimed_valid = false;
  t.out.clear();
  if (t.child_modes) t.out += t.child_reset;
  t.child_modes = false;
  grid_render(&t.grid, console_grid(), t.caps, t.mode, &t.out);
  t.out += extra;
  if (!t.out.empty()) write_all(t.out);
}

// Colours off, cursor visible: how the terminal looks to whoever comes after us.
std::string plain_state() {
  std::string s;
  put_cap(&s, t.caps.sgr0);
  put_cap(&s, t.caps.cnorm);
  return s;
}

void on_crash() {
  if (t.raw) tcsetattr(STDIN_FILENO, TCSANOW, &t.original);
  if (t.crash_len) {
    ssize_t ignored = write(STDOUT_FILENO, t.crash_text, t.crash_len);
    (void)ignored;
  }
}

void suspend() {
  flush_now();
  std::string s = plain_state();
  // The job-control message and the prompt go below the picture, not over it.
  put_move(&s, t.caps, std::min(t.grid.rows, screen_rows) - 1, 0);
  s += "\r\n";
  write_all(s);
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
    enter_raw();
    read_size();
    grid_invalidate(&t.grid);
  }
  if (term_take_resize()) {
    read_size();
    grid_invalidate(&t.grid);
  }
}

void end_input() {
  t.input_ended = true;
}

// Bytes typed before the take-over went through the cooked terminal, which turned Enter's
// carriage return into a line feed: give Enter back. They were typed whole, so an Escape among
// them that ends them has no rest of a sequence still to come.
void take_typed_ahead(unsigned char* bytes, size_t n) {
  size_t old = std::min(n, t.ahead_left);
  if (t.pending_n == 0) t.pending_ahead = true;
  if (old < n) t.pending_ahead = false;
  bool crnl = (t.original.c_iflag & ICRNL) && !(t.original.c_iflag & INLCR);
  for (size_t i = 0; i < old && crnl; ++i)
    if (bytes[i] == '\n') bytes[i] = '\r';
  t.ahead_left -= old;
}

// Waits up to usec (-1: without end) for input and reads what is there. Returns 1 when bytes
// came, 0 on time-out or end of input, -1 when a signal interrupted the wait.
int pull(int64_t usec) {
  if (t.input_ended) return 0;
  pollfd p = {STDIN_FILENO, POLLIN, 0};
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
    end_input();
    return 0;
  }
  if (r == 0) return 0;
  if (!(p.revents & POLLIN)) {
    end_input();  // hang-up or error with nothing left to read
    return 0;
  }
  size_t room = sizeof t.pending - t.pending_n;
  if (room == 0) return 1;
  ssize_t n = read(STDIN_FILENO, t.pending + t.pending_n, room);
  if (n > 0) {
    take_typed_ahead(t.pending + t.pending_n, static_cast<size_t>(n));
    t.pending_n += static_cast<size_t>(n);
    t.last_byte_us = now_us();
    return 1;
  }
  if (n < 0 && errno == EINTR) return -1;
  if (n < 0 && errno == EAGAIN) return 0;
  end_input();  // 0: end of input; EIO: the terminal hung up
  return 0;
}

int decode_pending(bool timed_out) {
  while (t.pending_n > 0) {
    uint16_t key = 0;
    size_t used = 0;
    int rc = decode_key(t.pending, t.pending_n, &key, &used, &t.keys, timed_out);
    if (rc == decode_need_more || used == 0) return -1;
    std::memmove(t.pending, t.pending + used, t.pending_n - used);
    t.pending_n -= used;
    if (rc == decode_ok) return key;
  }
  return -1;
}

// The next complete key in the pending bytes, or -1. Ctrl+Z suspends here and never reaches
// the menu; Ctrl+C is a key like any other (raw mode sends no signal for it).
int settle_key() {
  for (;;) {
    int key = decode_pending(false);
    bool waited = t.input_ended || now_us() - t.last_byte_us >= escape_wait_us ||
                  (t.pending_ahead && t.ahead_left == 0);
    if (key < 0 && t.pending_n > 0 && waited) key = decode_pending(true);
    if (key == pc_ctrl_z) {
      suspend();
      continue;
    }
    return key;
  }
}

int term_read_key() {
  flush_now();
  if (t.ready_key >= 0) {
    int key = t.ready_key;
    t.ready_key = -1;
    return key;
  }
  for (;;) {
    service_events();
    int key = settle_key();
    if (key >= 0) return key;
    if (t.input_ended) return pc_escape;
    int64_t wait = -1;
    if (t.pending_n > 0) wait = std::max<int64_t>(0, t.last_byte_us + escape_wait_us - now_us());
    flush_now();
    pull(wait);
  }
}

void term_beep() {
  flush_now("\a");
}

void term_flush() {
  flush_now();
}

int term_key_waiting() {
  service_events();
  if (t.ready_key >= 0) return 1;
  while (t.pending_n < sizeof t.pending && pull(0) > 0) {
  }
  t.ready_key = settle_key();
  // Bytes still being decided (an Escape, say) are a key being typed: hurry all the same.
  return t.ready_key >= 0 || t.pending_n > 0 || t.input_ended;
}

void term_pace(int usec) {
  flush_now();
  int64_t end = now_us() + std::max(usec, 0);
  for (;;) {
    service_events();
    int64_t left = end - now_us();
    if (left <= 0 || t.input_ended) return;
    if (pull(left) > 0) return;  // a key came: the caller will want to hurry
  }
}

// True when nothing was drawn since the last child gave the terminal back.
bool unchanged_since_reclaim() {
  const console_state& c = console_grid();
  return t.reclaimed_valid && c.row == t.reclaimed_row && c.col == t.reclaimed_col &&
         std::equal(c.cells, c.cells + screen_cells, t.reclaimed);
}

void term_release() {
  // From one program straight to the next (a hand-over) the screen stays as the first left
  // it, as on the PC, where only what the shell drew would have changed it.
  if (!unchanged_since_reclaim()) flush_now();
  std::string s;
  // The child's plain output appears in the menu colours, with a visible cursor.
  put_attr(&s, t.caps, t.grid.attr, console_grid().clear_attr);
  put_cap(&s, t.caps.cnorm);
  write_all(s);
  t.grid.attr = console_grid().clear_attr;
  leave_raw();
  term_signals_default_stop();
}

// A child may have left standard input non-blocking, which breaks the next child's reads.
void restore_file_flags() {
  if (t.in_flags >= 0) fcntl(STDIN_FILENO, F_SETFL, t.in_flags);
  if (t.out_flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, t.out_flags);
}

// A child that gave the terminal to a process group of its own (a job-control shell does) and
// died without giving it back leaves us in the background, where every terminal call fails or
// stops us. Taken back only when that group is gone: a live one (the user's shell after a bg)
// keeps it.
void take_foreground_back() {
  pid_t ours = getpgrp();
  pid_t holder = tcgetpgrp(STDIN_FILENO);
  if (holder <= 0 || holder == ours || kill(-holder, 0) == 0 || errno != ESRCH) return;
  sigset_t ttou, was;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &was);  // a background group may set it only with SIGTTOU held
  tcsetpgrp(STDIN_FILENO, ours);
  sigprocmask(SIG_SETMASK, &was, nullptr);
}

void term_reclaim() {
  take_foreground_back();
  restore_file_flags();
  enter_raw();
  term_signals_install();
  read_size();
  grid_invalidate(&t.grid);  // the child drew over our screen
  std::copy(console_grid().cells, console_grid().cells + screen_cells, t.reclaimed);
  t.reclaimed_row = console_grid().row;
  t.reclaimed_col = console_grid().col;
  t.reclaimed_valid = true;
  // Undone only when we draw again: a hand-over leaves the next program the screen as it is.
  t.child_modes = true;
}

void term_close();

const console_backend terminal_backend = {term_read_key,    term_beep, term_flush,
                                          term_key_waiting, term_pace, term_release,
                                          term_reclaim,     term_close};

void term_close() {
  if (!t.open) return;
  flush_now();
  write_all(plain_state());
  leave_raw();
  term_signals_restore();
  set_crash_restore(nullptr);
  term_caps_unload();
  t.open = false;
  if (console_grid().backend == &terminal_backend) console_use(nullptr);
}

bool locale_is_utf8() {
  // Only to learn the character set: the shell's own text rules stay in the C locale.
  std::string was = setlocale(LC_CTYPE, nullptr);
  setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, was.c_str());
  return utf8;
}

}  // namespace

int terminal_open(std::string* error) {
  if (t.open) return 0;
  if (!isatty(STDIN_FILENO)) {
    *error = "standard input is not a terminal";
    return -1;
  }
  if (!isatty(STDOUT_FILENO)) {
    *error = "standard output is not a terminal";
    return -1;
  }
  if (tcgetattr(STDIN_FILENO, &t.original) != 0) {
    *error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return -1;
  }
  t.caps = term_caps_ansi();
  term_caps_load(&t.caps);  // an unknown TERM keeps the built-in description
  t.mode = glyph_mode_for(locale_is_utf8(), t.caps);
  t.keys = term_key_table(t.caps.from_terminfo);
  t.child_reset.clear();
  put_cap(&t.child_reset, leave_alternate_screen(t.caps.from_terminfo));
  put_cap(&t.child_reset, t.caps.cnorm);
  t.in_flags = fcntl(STDIN_FILENO, F_GETFL);
  t.out_flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (enter_raw() != 0) {
    *error = std::string("cannot set the terminal modes: ") + std::strerror(errno);
    term_caps_unload();
    return -1;
  }
  std::string crash = plain_state();
  t.crash_len = std::min(crash.size(), sizeof t.crash_text);
  std::memcpy(t.crash_text, crash.data(), t.crash_len);
  set_crash_restore(on_crash);
  term_signals_install();
  t.grid = term_grid{};
  read_size();
  t.pending_n = 0;
  t.ready_key = -1;
  t.input_ended = false;
  int ahead = 0;
  t.ahead_left = ioctl(STDIN_FILENO, FIONREAD, &ahead) == 0 && ahead > 0 ? ahead : 0;
  t.pending_ahead = false;
  t.child_modes = false;
  t.open = true;
  console_use(&terminal_backend);
  if (!t.caps.enacs.empty()) {
    std::string s;
    put_cap(&s, t.caps.enacs);
    write_all(s);
  }
  return 0;
}
