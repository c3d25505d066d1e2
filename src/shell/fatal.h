// The fatal exits: one fixed message on standard error, the exchange file removed, status 1.
#pragma once

[[noreturn]] void fatal_exit(const char* message);
[[noreturn]] void fatal_exit2(const char* message, const char* more);

// Removes the exchange file if there is one; safe to call more than once.
void remove_exchange_file();

// Tests replace the process exit so a fatal path can be observed; nullptr restores _exit.
// The hook must not return (a test throws from it).
using exit_hook = void (*)(int status);
void set_exit_hook(exit_hook hook);
[[noreturn]] void shell_exit(int status);
