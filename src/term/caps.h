// What to send the terminal for each drawing step and what its keys send: its terminfo
// strings, or a built-in ANSI set.
#pragma once
#include <string>

#include "term/key_decode.h"

// Looks beyond the grid's attributes (0x00-0x7F), for what is sent and what the pen holds.
constexpr int attr_default = 0x100;   // the terminal's own colours, no attribute set
constexpr int attr_standout = 0x101;  // reverse video or standout, on a terminal without colours

// Kept free of the terminfo headers: they define macros (clear_screen, lines) that clash.
// Every string is the entry's own, or empty where the entry lacks it: nothing is sent in its
// place that the entry does not list.
struct term_caps {
  bool from_terminfo = false;      // false: the built-in ANSI/VT100 description
  int colours = 8;                 // 0 (none, or none that can be given back), 8, or 16
  std::string cup;                 // terminfo cursor address; empty: ANSI "CSI row;col H"
  bool cup_ansi = true;            // cup is that ANSI form: formatted directly, not by terminfo
  std::string hpa, vpa;            // column and row address, used where cup is missing
  std::string sgr0;                // all attributes and colours back to the terminal's default
  std::string op;                  // the default colours back (where sgr0 is missing)
  std::string bold;                // makes dark foregrounds bright on 8-colour terminals
  std::string standout;            // the bar on terminals without colour: rev, else smso
  std::string standout_end;        // what ends it: sgr0 after rev, rmso (else sgr0) after smso
  std::string setaf[16];           // foreground in ANSI colour order
  std::string setab[8];            // background in ANSI colour order
  std::string cnorm;               // cursor visible
  std::string clear;               // blank the screen, cursor home
  std::string el, ed;              // erase to the end of the line, of the screen
  std::string cuf;                 // cursor right by a count
  bool cuf_ansi = true;            // cuf is the ANSI "CSI n C": formatted directly
  std::string cuf1;                // cursor right by one
  std::string cub1;                // cursor left by one
  std::string bel;                 // the bell
  bool bce = false;                // erasing fills with the current background colour
  std::string smacs, rmacs;        // line-drawing set on and off; empty when there is none
  std::string enacs;               // enables the line-drawing set once, where needed
  char acs[128] = {};              // VT100 line-drawing letter -> the terminal's byte; 0 if missing
  bool last_cell_scrolls = false;  // writing the bottom-right cell scrolls (am without xenl)
  std::string rmcup;               // leaves the alternate screen; empty when there is none
  std::string sc, rc;              // save and restore the cursor position
  bool mouse = false;              // terminfo names mouse reports (kmous, or XM to ask for them)
  std::string mouse_xm_off;        // the entry's own XM string with reports off, where it has XM
  key_table keys;                  // the built-in key sequences plus the terminal's own
};

// The built-in description: VT100 movement and line drawing, 8 ANSI colours plus bold, the
// common sequence for leaving the alternate screen, the built-in key sequences; no mouse.
term_caps term_caps_ansi();
// The same, into *c (whatever it held).
void term_caps_set_ansi(term_caps* c);
// What term_caps_load found.
constexpr int caps_loaded = 0;
constexpr int caps_unknown = -1;    // TERM unset or unknown to terminfo (or a generic type)
constexpr int caps_no_cursor = -2;  // cannot place the cursor: no cup, nor hpa with vpa (dumb)
constexpr int caps_hardcopy = -3;   // a printing terminal (tty33): nothing can be redrawn

// Loads the terminal named by TERM. Returns caps_loaded, caps_unknown (the caller then uses
// term_caps_ansi()), caps_no_cursor or caps_hardcopy: such a terminal cannot show the grid at
// all. A generic type (unknown, dialup) is unknown only while it lists nothing of a screen; one
// that does (ibm327x: a clear, no way to place the cursor) is judged on what it lists. Where
// attributes take a cell (xmc, magic cookies) none is used: the bar is then marked, not shown.
// Leaves the terminal itself untouched.
int term_caps_load(term_caps* caps);
