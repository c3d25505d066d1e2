// The exit-code protocol between the shell and chain-aware programs, in one place for the
// shell, vurudoza-slot and vurudoza-check: which ids take part, what a program's exit code asks
// for, the request it may leave, and the -e word that tells it where it stands.
#pragma once
#include <string>

#include "menu/menu_item.h"

// What an item's id (0-255) makes of it.
enum chain_id_class {
  id_quit,         // 0: ends the shell when chosen; its command never runs
  id_chain_aware,  // 1-98: gets the -e word, and its exit code steers the shell
  id_request,  // 99: chain-aware when chosen, but no exit code reaches it (99 asks for the request)
  id_plain,    // 100-255: run once as written, its exit code ignored
};
// Ids are below this; a run status at or above it is how the child ended, never an id.
constexpr int chain_id_bound = item_id_bound;
constexpr int chain_aware_first = 1;
constexpr int chain_aware_last = 99;
chain_id_class chain_id_class_of(int id);
// 1 for the ids whose programs get the -e word and steer the shell (1-99), else 0.
inline int chain_aware(int id) {
  return id >= chain_aware_first && id <= chain_aware_last;
}

// What a chain-aware program's run status asks for.
enum chain_step {
  step_done,       // below 1 (0, or not started), or stopped by Ctrl-C or Ctrl-\: the step ends
  step_request,    // 99: run the command left in slot 1 of the exchange file
  step_hand_over,  // any other exit code: run the item with that id
  step_again,      // ended by another signal: matches no item, so the item runs again
};
constexpr int chain_request_status = 99;
chain_step chain_step_of(int run_status);

// The request: slot 1 of the exchange file. Its text runs to the slot's first 0 byte or to its
// end, and runs whole when it is at most chain_request_limit bytes; a longer one is refused as
// unreadable, never cut, since a cut request runs something nobody wrote. The bound is far above
// any command a menu line holds and small enough to read at once.
constexpr int chain_request_slot = 1;
constexpr int chain_request_limit = 4096;
enum chain_request_verdict {
  request_runs,      // a command line, in *text
  request_no_word,   // no word in it: the shell stops ("wierd error - execit")
  request_too_long,  // longer than chain_request_limit: unreadable, nothing runs
};
// The shell's one rule for what a slot 1 of these length bytes asks for, also for vurudoza-slot
// put, which refuses what the shell would not run. Only the first chain_request_limit + 1 bytes
// are looked at, so a reader needs no more of the slot. *text gets the text up to the first 0
// byte for request_runs and request_no_word, and is emptied for request_too_long.
chain_request_verdict chain_request_take(const char* bytes, size_t length, std::string* text);

// The digit of the -e word, '0' plus these bits.
constexpr int chain_digit_chained = 1;  // since the choice, a chain-aware program ended above 0
constexpr int chain_digit_again = 2;    // this item's program has already handed over
// The digit's value (0-3) for these two flags.
int chain_digit(int again, int chained);
// The extra word a chain-aware program gets: "-e", the digit and the exchange path, one word
// however many blanks the path holds.
std::string chain_word(int again, int chained, const std::string& exchange_path);
// Takes a chain word apart: 1 with the digit's value (0-3) and the path, else 0 (not "-e", a
// digit 0-3 and a path of at least one byte).
int chain_word_parse(const char* word, int* digit, std::string* path);
