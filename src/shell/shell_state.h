// The shell's long-lived state, in one place, with a reset so every test starts clean.
#pragma once
#include <cstdint>
#include <string>

#include "menu/menu_file.h"
#include "platform/trace_sink.h"

struct shell_state {
  int16_t foreground = 7;                // text colour 0-15, from the menu file or -F
  int16_t background = 0;                // background colour 0-7, from the menu file or -B
  int16_t option_foreground = -1;        // -F value, -1 when not given
  int16_t option_background = -1;        // -B value, -1 when not given
  bool mouse = true;                     // clicks at the menu; off with -M or VURUDOZA_MOUSE=0
  uint16_t normal_attr = 0x07;           // attribute of everything drawn
  uint16_t highlight_attr = 0x70;        // attribute of the current label
  std::string exchange_path;             // the exchange file handed to chain-aware programs
  unsigned char* work_buffer = nullptr;  // work_buffer_size bytes: the start picture's scratch
  menu_file menu;                        // the menu ring and its size, kept until the end
  trace_sink trace;                      // VURUDOZA_TRACE's file or the system log, if any
};

extern shell_state shell;

// Puts every field back to its initial value and releases the buffers, closes the trace,
// forgets the exchange file (without removing it), and starts the rooms below afresh with it: the
// screen's generator, the console grid (its backend stays) and the record of a terminating signal
// with its callbacks. The terminal's record starts afresh when a terminal is taken over. Called as
// the shell starts and by every test's clean start.
void shell_state_reset();
