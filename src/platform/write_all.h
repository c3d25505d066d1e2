// Writing every byte to a descriptor, however the kernel splits the write.
#pragma once
#include <cstddef>

// How long the rest of a write cut by an ending signal gets to go out while the descriptor takes
// nothing.
constexpr int write_finish_ms = 250;

// Writes all n bytes, retrying on EINTR, on partial writes and, for a non-blocking descriptor,
// after waiting for room. A signal that ends the process, once recorded, ends the write, so that
// it is acted on even when the descriptor takes nothing more (a frozen terminal): at once when
// none of the bytes went out yet, else once the rest has, or has stalled for write_finish_ms.
// Returns 0 when every byte went out, or -1 with errno set when the descriptor fails or closes
// (EINTR: abandoned for a recorded signal).
int write_all(int fd, const void* bytes, size_t n);
// Writes all n bytes unless the descriptor takes nothing for stall_ms (a terminal that stalled,
// however slow one that still moves may be): it is made non-blocking for the write and given
// back its flags after. Returns 0, or -1 with errno set (ETIMEDOUT: it stalled). Async-signal-
// safe, for the ways out of the process.
int write_all_bounded(int fd, const void* bytes, size_t n, int stall_ms);
