// What to send the terminal for each drawing step and what its keys send: its terminfo
// strings, or a built-in ANSI set.
#pragma once
#include <string>

#include "term/key_decode.h"

// Kept free of the terminfo headers: they define macros (clear_screen, lines) that clash.
struct term_caps {
  bool from_terminfo = false;      // false: the built-in ANSI/VT100 description
  int colours = 8;                 // 0 (none), 8, or 16 (anything more counts as 16)
  std::string cup;                 // terminfo cursor address; empty: ANSI "CSI row;col H"
  bool cup_ansi = true;            // cup is that ANSI form: formatted directly, not by terminfo
  std::string sgr0;                // all attributes and colours back to the terminal's default
  std::string bold;                // makes dark foregrounds bright on 8-colour terminals
  std::string reverse;             // stands in for a background on terminals without colour
  std::string setaf[16];           // foreground in ANSI colour order
  std::string setab[8];            // background in ANSI colour order
  std::string cnorm;               // cursor visible
  std::string clear;               // blank the screen, cursor home
  std::string el, ed;              // erase to the end of the line, of the screen
  std::string cuf;                 // cursor right by a count; empty: ANSI "CSI n C"
  bool cuf_ansi = true;            // cuf is empty or that ANSI form
  std::string cub1;                // cursor left by one
  bool bce = false;                // erasing fills with the current background colour
  std::string smacs, rmacs;        // line-drawing set on and off; empty when there is none
  std::string enacs;               // enables the line-drawing set once, where needed
  char acs[128] = {};              // VT100 line-drawing letter -> the terminal's byte; 0 if missing
  bool last_cell_scrolls = false;  // writing the bottom-right cell scrolls (am without xenl)
  std::string rmcup;               // leaves the alternate screen; empty when there is none
  std::string sc, rc;              // save and restore the cursor position
  bool mouse = false;              // terminfo names mouse reports (kmous, or XM to ask for them)
  key_table keys;                  // the built-in key sequences plus the terminal's own
};

// The built-in description: VT100 movement and line drawing, 8 ANSI colours plus bold, the
// common sequence for leaving the alternate screen, the built-in key sequences.
term_caps term_caps_ansi();
// What term_caps_load found.
constexpr int caps_loaded = 0;
constexpr int caps_unknown = -1;    // TERM unset or unknown to terminfo
constexpr int caps_no_cursor = -2;  // a description without cursor addressing (TERM=dumb)

// Loads the terminal named by TERM. Returns caps_loaded, caps_unknown (the caller then uses
// term_caps_ansi()) or caps_no_cursor: such a terminal cannot show the grid at all. Leaves the
// terminal itself untouched.
int term_caps_load(term_caps* caps);
// Frees what term_caps_load set up.
void term_caps_unload();

// Appends a capability without its "$<n>" padding: we write into a buffer, not at a baud rate.
void put_cap(std::string* out, const std::string& cap);
// Moves the cursor to row, col (from 0).
void put_move(std::string* out, const term_caps& caps, int row, int col);
// Moves the cursor count columns right (count >= 1).
void put_right(std::string* out, const term_caps& caps, int count);
// True when erasing in attribute attr leaves blanks that show attr: the terminal's own
// colours always, others only where the terminal erases in the current background.
bool erase_shows(const term_caps& caps, int attr);
// Changes the colours from attribute `from` (-1: unknown) to attribute `to`. 0x07 is the
// terminal's own default colours, so the menu looks native. Sends one SGR sequence where the
// terminal's strings allow.
void put_attr(std::string* out, const term_caps& caps, int from, int to);
