// The start picture, kept as text rows and packed into its run-length table at compile time.
#include "screen/banner_picture.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr int text_rows = 23;

// Rows 0-22 as they appear on screen. The frame is drawn here with stand-ins ('+' corners, '='
// for the double line, '|' for the sides) that the packer turns into the code page 437 double
// lines; the emblem stays in columns 1-45, left of the menu box drawn from column 46.
constexpr std::string_view picture_text[text_rows] = {
    "+==============================================================================+",
    "|                                                                              |",
    "|                ************                                                  |",
    "|           *******        *******                                             |",
    "|        ****                    ****                                          |",
    "|      ****  *****          *****  ****                                        |",
    "|    ****     *****        *****     ****                                      |",
    "|   ***        *****      *****        ***                                     |",
    "|   ***         *****    *****         ***                                     |",
    "|  ***           *****  *****           ***                                    |",
    "|  ***            **********            ***                                    |",
    "|   ***            ********            ***                                     |",
    "|   ***             ******             ***                                     |",
    "|    ****            ****            ****                                      |",
    "|      ****           **           ****                                        |",
    "|        ****                    ****                                          |",
    "|           *******        *******                                             |",
    "|                ************                                                  |",
    "|                                                                              |",
    "|                                                                              |",
    "|                                                                              |",
    "|  Velmora  -  arrows, Tab or a letter to choose, Enter to run, Esc to leave   |",
    "+==============================================================================+",
};

constexpr bool on_edge_row(int row) {
  return row == 0 || row == text_rows - 1;
}
constexpr bool on_side(int col) {
  return col == 0 || col == picture_cols - 1;
}

// The glyph shown at (row, col): the frame's double lines, else the text as written.
constexpr unsigned char glyph_at(int row, int col) {
  if (on_edge_row(row) && on_side(col)) {
    if (row == 0) return col == 0 ? 0xC9 : 0xBB;
    return col == 0 ? 0xC8 : 0xBC;
  }
  if (on_edge_row(row)) return 0xCD;
  if (on_side(col)) return 0xBA;
  return static_cast<unsigned char>(picture_text[row][col]);
}

// Every row 80 wide, stand-ins only on the frame, and inside only printable ASCII, so no entry
// can read as a row end or place a 0.
constexpr bool picture_text_sound() {
  for (int r = 0; r < text_rows; ++r) {
    if (picture_text[r].size() != picture_cols) return false;
    for (int c = 0; c < picture_cols; ++c) {
      char ch = picture_text[r][c];
      char frame = on_edge_row(r) ? (on_side(c) ? '+' : '=') : '|';
      if (on_edge_row(r) || on_side(c)) {
        if (ch != frame) return false;
      } else if (ch < 0x20 || ch > 0x7E) {
        return false;
      }
    }
  }
  return true;
}
static_assert(picture_text_sound(), "picture rows must be 80 wide with the frame in place");

// Hands each entry to emit in table order: runs of up to 128 equal glyphs, row ends between rows.
template <typename Emit>
constexpr void pack_entries(Emit emit) {
  for (int r = 0; r < text_rows; ++r) {
    if (r > 0) emit(picture_row_end);
    for (int c = 0; c < picture_cols;) {
      unsigned char g = glyph_at(r, c);
      int run = 1;
      while (c + run < picture_cols && run < 128 && glyph_at(r, c + run) == g) ++run;
      emit(static_cast<uint16_t>((run - 1) << 8 | g));
      c += run;
    }
  }
}

constexpr size_t count_entries() {
  size_t n = 0;
  pack_entries([&n](uint16_t) { ++n; });
  return n;
}

constexpr size_t table_words = count_entries() + 2;  // N, the entries, the closing row end

constexpr std::array<uint16_t, table_words> pack_table() {
  std::array<uint16_t, table_words> t{};
  size_t at = 0;
  t[at++] = static_cast<uint16_t>(count_entries() + 1);
  pack_entries([&t, &at](uint16_t word) { t[at++] = word; });
  t[at] = picture_row_end;
  return t;
}

constexpr std::array<uint16_t, table_words> packed = pack_table();

}  // namespace

const uint16_t* const banner_picture = packed.data();
const size_t banner_picture_words = packed.size();

int picture_decode(const uint16_t* table, size_t words, unsigned char* buffer, size_t size) {
  std::memset(buffer, ' ', size);
  size_t end = words > 0 ? table[0] : 0;
  if (end > words) end = words;
  size_t offset = 0;
  int col = 0;
  for (size_t k = 1; k < end; ++k) {
    uint16_t entry = table[k];
    if (entry == picture_row_end) {
      if (offset + 2 * picture_cols > size) break;
      offset += picture_cols;
      col = 0;
      continue;
    }
    unsigned char ch = entry & 0xFF;
    if (ch == 0) ch = ' ';
    int high = entry >> 8;
    int count = high >= 0x80 ? 1 : high + 1;
    for (int i = 0; i < count; ++i, ++col) {
      if (col < picture_cols && offset + col < size) buffer[offset + col] = ch;
    }
  }
  return static_cast<int>(offset / picture_cols) + 1;
}
