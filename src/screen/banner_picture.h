// The start picture as stored: a run-length coded table of 16-bit words, and its decoder.
#pragma once
#include <cstddef>
#include <cstdint>

// Table layout: word 0 is N; words 1..N-1 are entries; one more row end follows, not decoded.
// An entry of picture_row_end moves to column 0 of the next row; any other entry puts its low
// byte (code page 437) high byte + 1 times along the row, or once when the high byte is 0x80+.
constexpr uint16_t picture_row_end = 0x000A;
constexpr int picture_cols = 80;

// The stored picture: 23 rows, the double frame, the emblem left of the menu box, a text line.
extern const uint16_t* const banner_picture;
extern const size_t banner_picture_words;

// Fills buffer (size bytes) with spaces and decodes the table's entries into it, row r at
// offset r * 80; returns the rows used (offset of the last row / 80 + 1). Never writes outside
// buffer: characters past column 79 are dropped, and decoding stops at a row end that would
// start a row beyond size (at most 25 rows for the 2000-byte work buffer). N is read as at most
// words; a placed 0 becomes a space, because the dissolve takes 0 to mean "already drawn".
int picture_decode(const uint16_t* table, size_t words, unsigned char* buffer, size_t size);
