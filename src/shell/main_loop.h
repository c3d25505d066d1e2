// The shell's whole life: start-up, the show-choose-run loop, shutdown.
#pragma once
#include <cstdint>
#include <string>

#include "chain/runner.h"
#include "menu/menu_item.h"

// Runs the shell; returns the exit status of a normal end.
int shell_main(int argc, char** argv);
// Runs one choice and whatever it leads to (run_item on a new chain_choice, timed by clock_us,
// traced where the shell's trace is on) and returns its run status, with the words for what went
// wrong last in *notice when given ("" for nothing); a command line without a word ends the
// shell with "wierd error - execit".
int run_choice(menu_item* chosen, int64_t (*clock_us)() = chain_clock_us,
               std::string* notice = nullptr);
// The line held below a stopped choice's last words until a key comes.
constexpr char stopped_hold_text[] =
    "vurudoza: stopped, the program kept failing; press a key for the menu";
// Shows the menu and runs choices until Escape or an id-0 item. After a choice that went wrong
// the menu shows a notice of it until the next key (a trace that cannot be written is told the
// same way, once); the bell rings once as the menu comes back after a choice whose program could
// not start, or that was stopped (run_stopped), and a stopped choice's last words are held on
// the screen until a key.
void main_loop(menu_item* first, int64_t (*clock_us)() = chain_clock_us);
