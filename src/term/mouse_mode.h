// Click reports at the menu: whether the terminal has them, and turning them on and off.
#pragma once
#include <cstddef>
#include <string>

#include "term/caps.h"

// xterm's button reporting (presses and releases, no motion) in its SGR encoding. A terminal
// keeps Shift with a click for itself, so selecting text with Shift held still works.
constexpr char mouse_on_text[] = "\x1b[?1000h\x1b[?1006h";
constexpr char mouse_off_text[] = "\x1b[?1006l\x1b[?1000l";
// Every mouse mode a program may leave on: button, drag and motion reporting, and the UTF-8,
// SGR and urxvt encodings (the encodings change what the menu would read).
constexpr char mouse_modes_off_text[] =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";

struct mouse_state {
  bool supported = false;  // the menu asks this terminal for click reports
  bool wanted = true;      // the user has not turned them off
  bool on = false;         // reporting is on now
  // What turns every mouse mode off here, whole however long the entry's XM is; empty where
  // terminfo names no mouse, so the terminal would not understand it.
  std::string reset;
};

// 1 when the menu asks a terminal of this name (TERM, may be nullptr) for click reports:
// terminfo says it has a mouse (terminfo_mouse: kmous or XM), it is not the Linux console
// (whose mouse belongs to its selection tool), and GNU screen, which holds a lone Escape while
// reports are on, is not in the way: sty (STY) is unset, and a TERM that names screen comes
// with tmux (TMUX set). sty and tmux may be nullptr.
int mouse_supported(const char* term, bool terminfo_mouse, const char* sty, const char* tmux);
// What turns every mouse mode off on this terminal: the entry's own XM string and the modes
// programs use, or "" where terminfo names no mouse.
std::string mouse_reset_for(const term_caps& caps);
// Starts afresh: off and wanted, on a terminal that reports clicks or not, with its reset.
void mouse_open(mouse_state* m, bool supported, const std::string& reset);
// Appends what turns reporting on when it is supported, wanted and off, and notes it on.
void mouse_put_on(mouse_state* m, std::string* out);
// Appends what turns reporting off when it is on; with always, every mouse mode the terminal
// understands (a child may have left any of them on) whether or not we asked. Notes it off.
// Returns 1 when it was on, else 0.
int mouse_put_off(mouse_state* m, std::string* out, bool always = false);
