// The shell's whole life: start-up, the show-choose-run loop, shutdown.
#pragma once
#include <cstdint>

#include "chain/runner.h"
#include "menu/menu_item.h"

// Runs the shell; returns the exit status of a normal end.
int shell_main(int argc, char** argv);
// Runs one choice and whatever it leads to (run_item on a new chain_choice, timed by clock_us)
// and returns its run status; a command line without a word ends the shell with
// "wierd error - execit".
int run_choice(menu_item* chosen, int64_t (*clock_us)() = chain_clock_us);
// Shows the menu and runs choices until Escape or an id-0 item; the bell rings once as the menu
// comes back after a choice whose program could not start, or that was stopped (run_stopped).
void main_loop(menu_item* first, int64_t (*clock_us)() = chain_clock_us);
