// Lending the terminal to a child and taking it back: what a child may leave changed (the
// descriptors' file flags, a full-screen program's modes), and whether the screen it left is
// still showing. The foreground group a child may leave is foreground.h's.
#pragma once
#include <string>

#include "platform/console.h"
#include "term/caps.h"

struct lend_state {
  int in_flags = -1;  // file status flags of the terminal's descriptors at open, -1 unknown
  int out_flags = -1;
  int one_open = -1;         // 1: both descriptors are one open of the terminal, sharing its flags;
                             // 0: two; -1: not known yet
  std::string child_reset;   // what undoes a child's modes: the normal screen, the cursor shown,
                             // every mouse mode off
  bool child_modes = false;  // a child ran since we last drew: its modes may still be on
  unsigned reclaimed_changes = 0;  // the console's count of changes when a child gave it back
  bool reclaimed_valid = false;    // nothing was drawn since: the child's screen is showing
};

// Starts afresh on the terminal's descriptors (keys from in_fd, output to out_fd), noting their
// file flags and what undoes a child's modes on this terminal.
void lend_open(lend_state* h, int in_fd, int out_fd, const term_caps& caps);
// False when nothing was drawn on the console, nor the cursor moved, since the last child gave
// the terminal back: from one program straight to the next (a hand-over of the chain) the
// screen stays as the first left it, as on the PC, where only what the shell drew would have
// changed it. True otherwise.
bool lend_screen_changed(const lend_state& h, const console_state& c);
// After a child, once the shell holds the terminal again and before raw mode is set: restores
// the file flags (a child may have left standard input non-blocking, which breaks the next
// child's reads) and notes the grid as the child's screen.
void lend_take_back(lend_state* h, int in_fd, int out_fd, const console_state& c);
// Before the shell draws again: appends what undoes the last child's modes, once per child (a
// hand-over leaves the next program the screen as it is), and forgets the child's screen.
void lend_put_drawing(lend_state* h, std::string* out);
