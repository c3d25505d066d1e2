// Running an item, and the chaining that chain-aware programs steer with exit codes.
#pragma once

#include "menu/menu_item.h"

constexpr int run_depth_limit = 64;  // nested hand-overs before the chain stops nesting

// Runs item and whatever it hands over to; returns when its own program ends below 1 or is
// stopped by Ctrl-C or Ctrl-\ (run_status_interrupted), or after one run of a plain item, with
// the run status of that last run: -1 when its program could not be started, 0 for a command
// with nothing to run.
int run_item(menu_item* item);
// Splits text into words and runs it; returns the run status (-1: nothing started).
int run_command_line(const char* text);
// 1 when slot 1 of the exchange file was read into request_buffer, else 0.
int read_request();
// Cuts a program word at its last dot unless what follows is .exe or .com (any case): a batch
// file's name runs the program of the same base name.
void cut_extension(char* word);
