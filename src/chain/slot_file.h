// Reading the slot file (the exchange file's format) through the DOS services. The header read
// is the caller's: open and read take it, so any number of slot files may be in use at once.
#pragma once

#include "chain/slot_format.h"

// Resets *header (tag 200, every slot empty), then opens the file with mode (dos_open_own: only
// a file of the user's, not through a link) and loads its header into *header, refusing
// anything but a plain file. Returns the handle, or -1 (the file closed again), with *header
// then holding the reset values or whatever was read. The shell only reads slot files: the
// exchange file it makes is empty, which reads as no request.
int slot_open(const char* path, int mode, slot_header_record* header);
// 1 when slot n (1-64) of the file whose header is header was read in full, up to max bytes,
// into buffer; else 0. The buffer is not terminated.
int slot_read(int handle, const slot_header_record& header, int n, void* buffer, int max);
