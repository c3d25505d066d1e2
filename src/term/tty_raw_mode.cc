// Raw mode: the settings the menu reads keys under, and the ones found at open put back.
#include <termios.h>
#include <unistd.h>

#include "term/terminal_state.h"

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
  if (tcsetattr(tty.in_fd, TCSANOW, &raw) != 0) return -1;
  tty.raw = true;
  tty.raw_as = kind;
  return 0;
}

void raw_leave() {
  if (!tty.raw) return;
  tcsetattr(tty.in_fd, TCSANOW, &tty.original);
  tty.raw = false;
}
