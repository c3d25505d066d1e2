// The fatal exits: one fixed message on standard error, ending its line (a line end is added
// when the message has none), the exchange file removed, status 1.
#pragma once

[[noreturn]] void fatal_exit(const char* message);
[[noreturn]] void fatal_exit2(const char* message, const char* more);

// Makes every allocation that fails from now on a fatal exit with "not enough memory", the
// terminal given back and the exchange file removed as for any other; a shell that cannot even
// set a little memory aside for that way out ends so at once.
void install_out_of_memory_handler();
