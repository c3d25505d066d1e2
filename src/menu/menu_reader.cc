// The menu line reader: 512 bytes at a time, lines cut at a limit, 0x1A or the end stops it.
#include "menu/menu_reader.h"

#include "platform/dos.h"

namespace {

constexpr int end_of_file = 0x1A;

}  // namespace

int menu_reader_start(menu_reader* reader) {
  *reader = {};
  reader->buffer = static_cast<unsigned char*>(dos_allocate(read_buffer_size));
  return reader->buffer ? 0 : -1;
}

void menu_reader_reset(menu_reader* reader) {
  if (reader->buffer) dos_release(reader->buffer);
  if (reader->handle >= 0) dos_close(reader->handle);
  *reader = {};
}

int next_menu_line(menu_reader* reader, char* line, int limit) {
  if (reader->end_seen) return 0;
  unsigned char* buf = reader->buffer;
  int stored = 0, last = 0;
  while (limit > 0) {
    if (reader->pos == reader->end) {
      int count = dos_read(reader->handle, buf, read_buffer_size);
      // End of file and read errors alike end the menu where it is.
      if (count < 1) {
        buf[0] = end_of_file;
        count = 1;
      }
      reader->pos = 0;
      reader->end = count;
    }
    int c = buf[reader->pos++];
    last = c;
    if (c == '\r') continue;
    if (c == end_of_file) {
      reader->end_seen = true;
      break;
    }
    line[stored++] = static_cast<char>(c);
    --limit;
    if (c == '\n') break;
  }
  line[stored] = 0;
  return last;
}
