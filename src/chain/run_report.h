// What a chain's program runs come to, in words: the trace line of each run, for a suite's
// author, and the one-line notice the menu shows after a choice that went wrong.
#pragma once
#include <string>

#include "menu/menu_item.h"

// How one run ended, as the trace and the notice tell it.
struct run_ending {
  int status = 0;        // the run status (run_not_started: nothing started)
  int error = 0;         // why nothing was started (errno), when status is -1
  bool request = false;  // the run was the request of the item, not its own program
};

// What the shell does after a run, for the trace.
enum run_next {
  next_menu,              // the chosen item's step is done: back to the menu
  next_back,              // the step is done: back to the item that handed over (arg: its id)
  next_hand_over,         // hand over to the item with id arg
  next_again,             // run the item again (arg: the digit)
  next_again_no_item,     // no item has the id: the item runs again (arg: the digit)
  next_again_own_id,      // its own id and no other item has it: run again (arg: the digit)
  next_again_bound,       // a hand-over past the depth bound: run again (arg: the digit)
  next_again_no_request,  // 99 but no request could be read: run again (arg: the digit)
  next_request,           // run the request
  next_stop_fast,         // the choice is stopped: too many fast failures in a row
  next_stop_interrupts,   // the choice is stopped: a second Ctrl+C within the window
  next_fatal,             // the request holds no word: the shell ends
};

// The digit of a run without the -e word (a plain item's, a request's).
constexpr int run_no_digit = -1;

// One trace line, without the time: "item 5 \"Label\" prog -e0: status 7; hand over to item 7".
// word is the program word as run (the request's whole text for a request), digit the -e digit
// (run_no_digit for a run without the -e word).
std::string run_trace_line(const menu_item& item, const char* word, int digit,
                           const run_ending& how, run_next next, int arg);

// The notice for a run that ended the way the user should hear of: "Backup: cannot start: No
// such file or directory", "Report: ended by signal 11", "Report: ended with status 3"; "" for
// a run that went well or that the user ended (Ctrl+C). failure_status: whether a status of
// 1 or more is a failure here (it is for a plain item and a request; a chain-aware program's
// status is an instruction).
std::string run_notice(const menu_item& item, const run_ending& how, bool failure_status);
// The notice for a choice the shell stopped, naming the status of the last fast failure.
std::string run_stop_notice(const menu_item& item, int status);
