// The fatal exits: one fixed message on standard error, the exchange file removed, status 1.
#pragma once

[[noreturn]] void fatal_exit(const char* message);
[[noreturn]] void fatal_exit2(const char* message, const char* more);
