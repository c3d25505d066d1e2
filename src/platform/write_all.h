// Writing every byte to a descriptor, however the kernel splits the write.
#pragma once
#include <cstddef>

// Writes all n bytes, retrying on EINTR, on partial writes and, for a non-blocking descriptor,
// after waiting for room. Returns 0, or -1 with errno set when the descriptor fails or closes.
int write_all(int fd, const void* bytes, size_t n);
