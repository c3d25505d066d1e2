// The terminal backend's record and the pieces its files share: one terminal per process,
// driven from terminal.cc (open, close, output) and the tty_ files, one job each: tty_raw_mode,
// tty_key_wait, tty_suspend, tty_lend_to_child, tty_crash_restore. Only the term room includes
// this; every other term file is pure and takes what it works on as a parameter.
#pragma once
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "term/caps.h"
#include "term/codeset.h"
#include "term/foreground.h"
#include "term/glyph.h"
#include "term/grid.h"
#include "term/input.h"
#include "term/lending.h"
#include "term/mode_image.h"
#include "term/mouse_mode.h"

// The backend's hold on the terminal; it exists once because a process has one console.
// terminal_open_fds starts it afresh.
// Raw settings for reading the menu's keys, and for the moments between two programs.
enum raw_kind { raw_keys, raw_between };
// Where the kernel's image of each set of modes is kept: the raw ones, then the ones found.
constexpr int modes_found = raw_between + 1;

struct terminal_state {
  bool open = false;
  bool raw = false;            // raw settings are in force
  raw_kind raw_as = raw_keys;  // which of them
  int in_fd = -1;  // the terminal's descriptors: keys come from in_fd, output goes to out_fd
  int out_fd = -1;
  termios original{};                 // the settings found at open, restored on every way out
  mode_image modes[modes_found + 1];  // each raw_kind's and the found settings, as the kernel
                                      // took them
  term_caps caps;                     // what to send it and what its keys send
  glyph_mode mode = glyph_ascii;      // how code page 437 bytes are shown on it
  term_grid grid;                     // what it shows
  input_queue in;                     // bytes read but not yet taken as keys
  lend_state lend;                    // what a child may change, and the screen it left
  mouse_state mouse;                  // click reports: whether there are any, whether on now
  foreground_state fg;                // the foreground group: the shell's own, or held elsewhere
  std::string out;                    // output of one flush, reused
  // What the crash handler writes (mouse off, blank, cursor on), whole: made once the terminal
  // is taken and only read after, so the handler reads it without allocating.
  std::string crash_text;
  bool closing = false;  // being given back: every write is bounded
  bool stuck = false;    // a bounded write ran out of time: nothing more is written
};

// How long a write may wait for a terminal that takes no output while it is given back.
constexpr int closing_write_ms = 250;

extern terminal_state tty;

// terminal.cc: output and size.
int64_t terminal_now_us();
// Writes s; a terminal that is gone can show nothing more, so a failure is not reported.
void terminal_write(const std::string& s);
void terminal_read_size();
// Brings the terminal to the console grid, then writes extra.
void terminal_flush_now(const char* extra = "");
// Colours off, cursor visible: how the terminal looks to whoever comes after us.
std::string terminal_plain_state();
// Click reports off (always: also when we did not turn them on); 1 when they were on.
int terminal_mouse_off(bool always = false);

// tty_raw_mode.cc: 0, or -1 with errno set; both safe to call twice, and raw_enter to change kind.
int raw_enter(raw_kind kind = raw_keys);
void raw_leave();

// tty_suspend.cc: stopping on Ctrl+Z and coming back, and what the signal handlers recorded.
void terminal_suspend();
void terminal_service_events();
// The backend's answer to a program stopped on the terminal's request (Ctrl+Z, or a read from
// the background): the job stopped with it, or the group holding the terminal waited out.
void term_program_stopped();

// tty_key_wait.cc: waits up to usec (-1: without end) for input and takes what is there. Returns 1
// when bytes came, 0 on time-out or end of input, -1 when a signal interrupted the wait.
int terminal_pull(int64_t usec);

// tty_crash_restore.cc: what a crash handler writes, set up once the terminal is taken.
void crash_restore_prepare();

// The backend's operations (console_backend), each in the file of its job.
int term_read_key();
void term_beep();
void term_flush();
int term_key_waiting();
void term_pace(int usec);
void term_release();
void term_reclaim();
void term_lend_end();
void term_close(bool blank);
void term_hold(const char* text);
