// The start picture on screen: the frame at once, then the inner cells in random order.
#include "screen/banner.h"

#include <cstring>

#include "platform/console.h"
#include "screen/banner_picture.h"
#include "screen/random.h"

namespace {

// Writes one buffer row of the frame straight to the screen and marks it as blank.
void draw_frame_row(unsigned char* buffer, int row, int attr) {
  unsigned char* line = buffer + row * picture_cols;
  set_cursor(row, 0);
  write_text(reinterpret_cast<const char*>(line), picture_cols, attr);
  std::memset(line, ' ', picture_cols);
}

void draw_frame_cell(unsigned char* buffer, int row, int col, int attr) {
  unsigned char* cell = buffer + row * picture_cols + col;
  set_cursor(row, col);
  write_text(reinterpret_cast<const char*>(cell), 1, attr);
  *cell = ' ';
}

void draw_frame(unsigned char* buffer, int rows, int attr) {
  draw_frame_row(buffer, 0, attr);
  for (int r = 1; r <= rows - 2; ++r) {
    draw_frame_cell(buffer, r, 0, attr);
    draw_frame_cell(buffer, r, picture_cols - 1, attr);
  }
  // A one-row picture has only its top line: drawing it twice would blank it.
  if (rows > 1) draw_frame_row(buffer, rows - 1, attr);
}

// The placements left once a key cut the show short. The generator moves on exactly as if each
// were made, so the next showing draws the same sequence; the cells still pending are drawn in
// one pass, as where each lands does not depend on the order.
void finish_dissolve(unsigned char* buffer, int cells, int left, int attr) {
  for (int k = 0; k < left; ++k) {
    int i = random_bits(11);
    while (i >= cells) i = random_bits(11);
  }
  for (int i = 0; i < cells; ++i) {
    if (buffer[i] == 0) continue;
    if (buffer[i] != ' ') {
      set_cursor(i / picture_cols, i % picture_cols);
      write_cell(buffer[i], attr, 1);
    }
    buffer[i] = 0;
  }
}

// Every cell of buffer[0, cells) is pending (not 0); each placement draws one cell that is not a
// space and marks it 0.
int dissolve(unsigned char* buffer, int cells, int attr, bool paced) {
  if (!paced) {
    finish_dissolve(buffer, cells, cells, attr);
    return cells;
  }
  int done = 0;
  while (done < cells) {
    int i = dissolve_pick(buffer, cells);
    if (buffer[i] != ' ') {
      set_cursor(i / picture_cols, i % picture_cols);
      write_cell(buffer[i], attr, 1);
    }
    buffer[i] = 0;
    ++done;
    // Typing ahead cuts the show short; the key itself stays queued for the menu.
    if (done % banner_pace_every == 0) {
      if (console_key_waiting()) {
        finish_dissolve(buffer, cells, cells - done, attr);
        return cells;
      }
      console_pace(banner_pace_usec);
    }
  }
  return done;
}

}  // namespace

int dissolve_pick(const unsigned char* buffer, int cells) {
  // Retrying ends: the register's output period is odd and prime to 11, so every output bit in
  // turn starts a draw, and one starting on a 0 bit is below 1024 (the zero state draws only 0).
  int i = random_bits(11);
  while (i >= cells) i = random_bits(11);
  while (buffer[i] == 0) i = (i + 1) % cells;
  return i;
}

int draw_picture(const uint16_t* table, size_t words, unsigned char* buffer, size_t size, int attr,
                 bool paced) {
  int rows = picture_decode(table, words, buffer, size);
  draw_frame(buffer, rows, attr);
  int placed = dissolve(buffer, rows * picture_cols, attr, paced);
  set_cursor(rows, 0);
  return placed;
}

void draw_banner(unsigned char* buffer, int attr, bool paced) {
  draw_picture(banner_picture, banner_picture_words, buffer, work_buffer_size, attr, paced);
}
