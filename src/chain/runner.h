// Running an item, and the chaining that chain-aware programs steer with exit codes.
#pragma once
#include <cstdint>
#include <string>

#include "chain/slot_format.h"
#include "menu/menu_item.h"
#include "platform/program_lookup.h"

constexpr int run_depth_limit = 64;  // nested hand-overs before the chain stops nesting

// run_item's result when a command line holds no word (a request of only blanks, say): the
// shell then stops with "wierd error - execit". Every nested run returns it at once.
constexpr int run_no_words = -2;

// A chain-aware item whose program keeps failing at once would run again hundreds of times a
// second. When its program has ended run_fast_failures times in a row within run_fast_us of
// its start, each time with a status that reaches no item (no item has that id, a hand-over past
// the depth bound, a signal ended it, or it asked for a request there is none of), the choice
// stops: run_item returns run_stopped, and every nested run with it. A hand-over to an item that
// exists, a request read and run, and the program's own id (the way to ask to be run again)
// start the count afresh.
constexpr int run_stopped = -3;
constexpr int run_fast_failures = 3;
constexpr int64_t run_fast_us = 200000;

// A Ctrl+C (a run ended by SIGINT or SIGQUIT, or not started for one typed before it) ends the
// step it lands in; a second one within run_interrupt_window_us of the one before ends the
// whole choice: run_item returns run_interrupted_twice, and every nested run with it.
constexpr int run_interrupted_twice = -4;
constexpr int64_t run_interrupt_window_us = 2000000;
constexpr int64_t run_no_interrupt = INT64_MIN;
// Notes a Ctrl+C at now_us in *last_us; 1 when it came within the window of the one before.
int second_interrupt(int64_t* last_us, int64_t now_us);

// The runner's clock: microseconds from a fixed point, never going back.
int64_t chain_clock_us();

// The environment variable a program run inside a chain finds set to 1: a request, or an item
// reached through another item's exit code, after which a program of the chain, not the menu,
// comes next. The item chosen from the menu finds it unset.
constexpr char chain_env_name[] = "VURUDOZA_CHAIN";

struct trace_sink;

// One choice from the menu and everything it leads to. A new choice starts a new record, so
// nothing of one choice carries over to the next but the exchange file itself.
struct chain_choice {
  std::string exchange_path;       // the exchange file handed to chain-aware programs
  int chained = 0;                 // a chain-aware program has ended above 0 since the choice
  int depth = 0;                   // run_item calls now nested
  std::string request;             // the command read from slot 1 last
  slot_header_record slot_header;  // header of the exchange file as read last
  lookup_memory lookups;           // where this choice's programs were found
  int64_t (*clock_us)() = chain_clock_us;        // when each run starts and ends
  int64_t last_interrupt_us = run_no_interrupt;  // when the last Ctrl+C ended a run
  trace_sink* trace = nullptr;                   // where each run is told, nullptr for nowhere
  std::string notice;  // the latest run that went wrong, in words; "" for none
  menu_item* path[run_depth_limit + 1] = {};  // the items of the nested run_item calls
};

// Runs item and whatever it hands over to; returns when its own program ends below 1 or is
// stopped by Ctrl-C or Ctrl-\ (run_status_interrupted), or after one run of a plain item, with
// the run status of that last run: run_not_started when its program could not be started, 0 for a
// command with nothing to run; run_no_words as soon as any command line of the chain holds no word,
// run_stopped as soon as any item's program has failed fast too often in a row,
// run_interrupted_twice at a second Ctrl+C within the window. choice->notice says what went
// wrong last: a program that could not start, ended by a signal, or (a plain item's, a
// request's) with a status above 0, or the stop.
int run_item(chain_choice* choice, menu_item* item);
// Splits text into words and runs it; returns the run status (run_not_started: nothing started), or
// run_no_words.
int run_command_line(chain_choice* choice, const char* text);
// 1 when slot 1 of the exchange file was read into choice->request, else 0: also when its text is
// longer than chain_request_limit (it is refused whole, never cut), and when the path
// holds anything but a plain file of the user's own, or a link.
int read_request(chain_choice* choice);
// Cuts a program word at the last dot of its last component (after its last slash) unless
// what follows is .exe or .com (any case): a batch file's name runs the program of the same
// base name, and a dot in a directory name changes nothing.
void cut_extension(char* word);
