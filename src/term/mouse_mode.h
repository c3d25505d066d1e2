// Click reports at the menu: whether the terminal has them, and turning them on and off.
#pragma once
#include <string>

// xterm's button reporting (presses and releases, no motion) in its SGR encoding. A terminal
// keeps Shift with a click for itself, so selecting text with Shift held still works.
constexpr char mouse_on_text[] = "\x1b[?1000h\x1b[?1006h";
constexpr char mouse_off_text[] = "\x1b[?1006l\x1b[?1000l";

struct mouse_state {
  bool supported = false;  // the terminal reports clicks
  bool wanted = true;      // the user has not turned them off
  bool on = false;         // reporting is on now
};

// 1 when a terminal of this name (TERM, may be nullptr) reports clicks as we ask: terminfo
// says it has a mouse (terminfo_mouse: kmous or XM) or the name is one of the xterm family,
// screen, tmux or rxvt. Never the Linux console, whose mouse belongs to its selection tool.
int mouse_supported(const char* term, bool terminfo_mouse);
// Starts afresh: off and wanted, on a terminal that reports clicks or not.
void mouse_open(mouse_state* m, bool supported);
// Appends what turns reporting on when it is supported, wanted and off, and notes it on.
void mouse_put_on(mouse_state* m, std::string* out);
// Appends what turns reporting off when it is on, or with always whenever it is supported and
// wanted (a child may have left it on), and notes it off. Returns 1 when it was on, else 0.
int mouse_put_off(mouse_state* m, std::string* out, bool always = false);
// For the crash handler: writes what turns reporting off to fd whenever reporting may be on (it
// is supported and wanted), so a crash between noting it off and saying so loses nothing.
// Async-signal-safe.
void mouse_off_now(const mouse_state& m, int fd);
