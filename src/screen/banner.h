// The start picture: drawing it with the frame first and the inner cells dissolving in.
#pragma once
#include <cstddef>
#include <cstdint>

// The dissolve pauses after every banner_pace_every placements for up to banner_pace_usec, so
// the 1840 cells of the stored picture take about 40 x 7.5 ms = 0.3 s in a terminal.
constexpr int banner_pace_every = 46;
constexpr int banner_pace_usec = 7500;

// The scratch draw_banner decodes the picture into: 25 rows of 80.
constexpr int work_buffer_size = 2000;

// Draws the framed picture; buffer (work_buffer_size bytes) is scratch. Leaves the cursor at
// column 0 of the row below the picture, and the first rows x 80 bytes of buffer 0. paced: the
// inner cells dissolve in over about 0.3 s; otherwise they are drawn in one pass, with the same
// cells and the generator moved on exactly as the paced dissolve would move it, so every later
// showing is the same either way.
void draw_banner(unsigned char* buffer, int attr, bool paced = true);

// The next cell of the dissolve: 11-bit draws until one is below cells, then forward (wrapping)
// past cells already done (0). REQUIRES: cells <= 2048 and at least one cell of buffer not 0.
int dissolve_pick(const unsigned char* buffer, int cells);

// draw_banner for any picture table (see banner_picture.h); buffer holds size bytes (at least
// 80). Returns the placements the dissolve made: rows x 80. A key waiting at a pause ends the
// pauses (the rest is drawn at once) and is left for the selection loop to read.
int draw_picture(const uint16_t* table, size_t words, unsigned char* buffer, size_t size, int attr,
                 bool paced = true);
