// The shell started on one terminfo entry and left with one Escape, its output checked against
// what the entry lists: for the dialect tests and the sweep over every entry.
#pragma once
#include <string>
#include <vector>

#include "listed_bytes.h"
#include "pty_harness.h"

// A menu for dialect runs: its last label is dialect_last_label.
constexpr char dialect_menu[] = "5 \"Alpha\" \"true\"\n6 \"Beta\" \"true\"\n0 \"Zebra\"\n";
constexpr char dialect_last_label[] = "Zebra";

enum {
  dialect_refused,  // the shell refused the terminal with its message, sending it nothing else
  dialect_menu_up,  // the menu is up, waiting for a key
  dialect_left,     // one Escape ended the shell with status 0, the modes as found
  dialect_failed,   // anything else: why says what
};

struct dialect_run {
  std::string term;
  bool described = false;  // terminfo sets the entry up (else the built-in description is used)
  listed_strings listed;   // what the entry lists, when described
  pty_session s;
  int verdict = dialect_failed;
  std::string why;  // for dialect_failed what went wrong; for dialect_refused the reason given
};

// Starts the shell on dir/menu.asc (dialect_menu) with TERM=term and LANG=lang in an 80x25
// pseudo-terminal, options (-F14, say) before the menu's name; returns once the menu is up or
// the shell has ended: verdict dialect_menu_up, dialect_refused or dialect_failed.
void dialect_start(dialect_run* r, const std::string& dir, const std::string& term,
                   const std::string& lang = "C.UTF-8",
                   const std::vector<std::string>& options = {});
// For dialect_menu_up: Escape once; then dialect_left, or dialect_failed when the shell did not
// end by it with status 0 and the modes as found, or sent a byte the entry does not list.
void dialect_leave(dialect_run* r);
// The verdict as a word.
const char* dialect_verdict_name(int verdict);
