// Reading the slot file through the DOS services into the caller's header.
#include "chain/slot_file.h"

#include "platform/dos.h"

namespace {

// Reads until count bytes came or the file ends; returns the bytes read. A single read may
// return less than asked on a pipe or after a signal, which is not the end of the data.
int read_full(int handle, unsigned char* buffer, int count) {
  int done = 0;
  while (done < count) {
    int n = dos_read(handle, buffer + done, static_cast<unsigned>(count - done));
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

int slot_open(const char* path, int mode, slot_header_record* header) {
  *header = slot_header_record{};
  unsigned char bytes[slot_header_size];
  constexpr int size = static_cast<int>(slot_header_size);
  int handle = dos_open(path, mode);
  if (handle < 0) return -1;
  // A FIFO, a terminal or a directory put where the file was holds no slots: one is never read,
  // since it could keep the shell waiting or take the user's keys. A short file holds no
  // header, so no slots either; the reset header stays as it is.
  if (dos_is_file(handle) != 1 || read_full(handle, bytes, size) != size) {
    dos_close(handle);
    return -1;
  }
  slot_header_decode(bytes, header);
  if (header->tag != slot_tag) {
    dos_close(handle);
    return -1;
  }
  return handle;
}

int slot_read(int handle, const slot_header_record& header, int n, void* buffer, int max) {
  if (n < 1 || n > slot_count || max < 0) return 0;
  uint32_t offset = header.offsets[n - 1];
  if (dos_seek(handle, offset) != offset) return 0;
  int count = header.lengths[n - 1];
  if (count > max) count = max;
  return read_full(handle, static_cast<unsigned char*>(buffer), count) == count ? 1 : 0;
}
