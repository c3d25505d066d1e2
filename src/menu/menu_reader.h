// Reading a menu file line by line through a small fixed buffer.
#pragma once

constexpr int read_buffer_size = 512;

// The reader's state while a menu loads; menu_reader_reset ends it.
struct menu_reader {
  int handle = -1;                  // the open menu file, -1 for none
  unsigned char* buffer = nullptr;  // read_buffer_size bytes
  int pos = 0;                      // next byte of buffer to take
  int end = 0;                      // end of the bytes read into buffer
  bool end_seen = false;            // the end of the file was met
};

// Allocates the buffer of a new or reset reader; 0, or -1 when there is no memory for it.
int menu_reader_start(menu_reader* reader);
// Frees the buffer, closes the handle and puts every field back.
void menu_reader_reset(menu_reader* reader);
// Next line (line feed kept, carriage returns dropped) into line, at most limit characters
// plus a terminator; returns the last byte taken, 0x1A at the end, 0 once the end was seen.
// REQUIRES: a started reader.
int next_menu_line(menu_reader* reader, char* line, int limit);
