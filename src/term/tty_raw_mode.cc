// Raw mode: the settings the menu reads keys under, and the ones found at open put back.
#include <termios.h>
#include <unistd.h>

#include "term/terminal_state.h"

namespace {

// Sets the terminal's modes to t, kept in *image. tcsetattr reads every setting back, to fail
// when the terminal took less than it was given (a pseudo-terminal drops a character size or
// parity it cannot have): that check is made the first times, and once the same modes are set
// again their image as the kernel took them is read and set from then on in one call, with
// nothing left to check. Modes set once only (the menu's, for the whole session) cost no read.
int set_modes(const termios& t, mode_image* image) {
  if (image->valid) return mode_image_set(tty.in_fd, *image);
  if (tcsetattr(tty.in_fd, TCSANOW, &t) != 0) return -1;
  if (++image->sets > 1) mode_image_read(tty.in_fd, image);
  return 0;
}

}  // namespace

int raw_enter(raw_kind kind) {
  if (tty.raw && tty.raw_as == kind) return 0;
  if (tty.fg.away) return -1;  // another group's terminal: its settings are not ours to change
  termios raw = tty.original;
  // Enter arrives as CR, so Ctrl+J stays a key of its own; Ctrl+S and Ctrl+Q are keys, not
  // flow control; all eight bits pass (UTF-8); a break is not an interrupt.
  raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  // Every cell is placed by cursor address, so output needs no newline translation.
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  // No echo over the picture, bytes as typed (no line editing), and at the menu Ctrl+C, Ctrl+Z
  // and Ctrl+backslash as bytes, so the shell restores the terminal itself before it ends or
  // stops. Between two programs of a chain Ctrl+C and Ctrl+backslash still signal, so that one
  // typed there reaches the shell and ends the step; Ctrl+Z stays a byte for the next program.
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  if (kind == raw_keys) raw.c_lflag &= ~ISIG;
  if (kind == raw_between) raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  // A read returns once one byte is there; poll does all waiting.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued. No drain is needed either: output
  // is translated as it is written, so what is queued already has the settings it was sent
  // under, and waiting for the terminal to take it would cost every hand-over a round trip.
  if (set_modes(raw, &tty.modes[kind]) != 0) return -1;
  tty.raw = true;
  tty.raw_as = kind;
  return 0;
}

void raw_leave() {
  if (!tty.raw) return;
  set_modes(tty.original, &tty.modes[modes_found]);
  tty.raw = false;
}
