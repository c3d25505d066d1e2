// Waiting for keys and clicks: the read loop over the input queue, the lone-Escape wait, the
// paced drawing that a key cuts short, the bell and the plain flush.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/exit_signal.h"

#include "platform/keys.h"
#include "platform/mouse_report.h"
#include "term/caps_output.h"
#include "term/resize_and_stop.h"
#include "term/terminal_state.h"

// Waits up to usec (-1: without end) for input and takes what is there. Returns 1 when bytes
// came, 0 on time-out or end of input, -1 when a signal interrupted the wait.
int terminal_pull(int64_t usec) {
  if (tty.in.ended) return 0;
  pollfd p = {tty.in_fd, POLLIN, 0};
  timespec ts = {static_cast<time_t>(usec / 1000000), static_cast<long>(usec % 1000000) * 1000};
  // A signal that came after the caller last looked would be recorded but not wake a wait that
  // began later: with them blocked, look once more, then let ppoll unblock them atomically.
  sigset_t watched, was;
  sigemptyset(&watched);
  for (int sig : clean_end_signals) sigaddset(&watched, sig);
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
    input_end(&tty.in);
    return 0;
  }
  if (r == 0) return 0;
  if (!(p.revents & POLLIN)) {
    input_end(&tty.in);  // hang-up or error with nothing left to read
    return 0;
  }
  size_t room = input_room(tty.in);
  if (room == 0) return 1;
  unsigned char bytes[sizeof tty.in.pending];
  ssize_t n = read(tty.in_fd, bytes, room);
  if (n > 0) {
    input_take(&tty.in, bytes, static_cast<size_t>(n), terminal_now_us());
    return 1;
  }
  if (n < 0 && errno == EINTR) return -1;
  if (n < 0 && errno == EAGAIN) return 0;
  input_end(&tty.in);  // 0: end of input; EIO: the terminal hung up
  return 0;
}

namespace {

// The next complete key or mouse report, or -1. A report counts only while reporting is on and
// the grid is showing (not the too-small notice). Ctrl+Z suspends here (does nothing in a login
// shell) and never reaches the menu; Ctrl+C is a key like any other (raw mode sends no signal).
int settle_key() {
  for (;;) {
    int key = input_key(&tty.in, tty.caps.keys, terminal_now_us());
    mouse_report m;
    if (mouse_from_value(key, &m) && (!tty.mouse.on || grid_too_small(tty.grid))) continue;
    if (key != key_ctrl_z) return key;
    terminal_suspend();
  }
}

int next_key() {
  terminal_flush_now();
  if (input_kept(tty.in)) return input_key(&tty.in, tty.caps.keys, terminal_now_us());
  for (;;) {
    terminal_service_events();
    int key = settle_key();
    if (key >= 0) return key;
    int64_t wait = input_wait_us(tty.in, terminal_now_us());
    // Only now is the menu waiting for the user: clicks are taken until the next non-key call.
    std::string on;
    mouse_put_on(&tty.mouse, &on);
    terminal_flush_now(on.c_str());
    terminal_pull(wait);
  }
}

// The terminal's own bell, where it has one.
void ring_bell() {
  std::string bell;
  put_cap(&bell, tty.caps.bel);
  terminal_flush_now(bell.c_str());
}

// The picture or the menu is shown: keys are read as keys again, Ctrl+C among them.
void at_menu() {
  raw_enter(raw_keys);
}

}  // namespace

// While the notice hides the menu no key may move or run what the user cannot see: only Escape
// (the user is never trapped) and Ctrl+Z (in settle_key) do anything; every other key beeps.
int term_read_key() {
  at_menu();
  for (;;) {
    int key = next_key();
    if (key == key_escape || !grid_too_small(tty.grid)) return key;
    ring_bell();
  }
}

void term_beep() {
  at_menu();
  ring_bell();
}

void term_flush() {
  at_menu();
  terminal_mouse_off();
  terminal_flush_now();
}

int term_key_waiting() {
  at_menu();
  terminal_mouse_off();
  terminal_service_events();
  if (input_kept(tty.in)) return 1;
  while (input_room(tty.in) > 0 && terminal_pull(0) > 0) {
  }
  input_keep(&tty.in, settle_key());
  // Bytes still being decided (an Escape, say) are a key being typed: hurry all the same.
  return input_waiting(tty.in);
}

void term_pace(int usec) {
  at_menu();
  terminal_mouse_off();
  terminal_flush_now();
  int64_t end = terminal_now_us() + std::max(usec, 0);
  for (;;) {
    terminal_service_events();
    int64_t left = end - terminal_now_us();
    if (left <= 0 || tty.in.ended) return;
    if (terminal_pull(left) > 0) return;  // a key came: the caller will want to hurry
  }
}

// A line below what the child left, in the terminal's own colours, then one key. The grid is not
// flushed meanwhile: the child's words stay until the key comes, and the key is taken here, so
// an Enter or an Escape meant for this line runs nothing and leaves nothing at the menu.
void term_hold(const char* text) {
  if (tty.fg.away) return;  // another group holds the terminal: nothing may be sent
  raw_enter(raw_keys);
  std::string s;
  put_attr(&s, tty.caps, tty.grid.attr, attr_default);
  s += "\r\n";
  size_t room = static_cast<size_t>(std::max(tty.grid.cols - 1, 1));
  s.append(text, std::min(std::strlen(text), room));
  terminal_write(s);
  tty.grid.attr = attr_default;
  if (input_kept(tty.in)) {
    input_key(&tty.in, tty.caps.keys, terminal_now_us());
    return;
  }
  for (;;) {
    terminal_service_events();
    if (settle_key() >= 0 || tty.in.ended) return;
    terminal_pull(input_wait_us(tty.in, terminal_now_us()));
  }
}
