// Reading the slot file (the exchange file's format) through the DOS services.
#pragma once

// mode 1 creates the file with an empty header; any other mode opens it and loads the header,
// refusing anything but a plain file. Returns the handle, or -1.
int slot_open(const char* path, int mode);
// 1 when slot n (1-64) was read in full, up to max bytes, into buffer; else 0.
int slot_read(int handle, int n, void* buffer, int max);
