// The start picture: its stored table, the decoder, and drawing it with the dissolve.
#include "screen/banner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/banner_picture.h"
#include "screen/random.h"
#include "screen/screen_state.h"
#include "test_console.h"

namespace {

// The picture covers 23 x 80 = 1840 cells. Of the 25 screen rows, rows 23 and 24 stay blank below
// it, and a finished drawing leaves the cursor at row 23, column 0.
constexpr int picture_rows = 23;
constexpr int picture_cells = picture_rows * 80;

// Holds one decoder result as a flat grid 80 columns wide, so cell (r, c) is bytes[r * 80 + c].
// The bytes start as 0, not as spaces, so any space a test finds was written by the decoder.
// row(r) copies 80 bytes without a range check: the buffer's 2000 bytes allow r from 0 to 24.
struct decoded {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(work_buffer_size);
  int rows = 0;
  std::string row(int r) const {
    return std::string(bytes.begin() + r * 80, bytes.begin() + r * 80 + 80);
  }
};

// For an empty table, data() may be null. The size of 0 passed with it is what tells the decoder
// that there is no first word to read.
decoded decode(const std::vector<uint16_t>& table) {
  decoded d;
  d.rows = picture_decode(table.data(), table.size(), d.bytes.data(), d.bytes.size());
  return d;
}

decoded decode_stored() {
  return decode(std::vector<uint16_t>(banner_picture, banner_picture + banner_picture_words));
}

// The text must not exceed 80 characters: the subtraction is unsigned, so a longer one would wrap
// to a huge count and make the string constructor throw.
std::string padded(const std::string& s) {
  return s + std::string(80 - s.size(), ' ');
}

TEST(PictureDecode, RepeatsOnceMarksAndRowEnds) {
  // Word 0 is N, which counts itself and the entries, so entries 1 to N - 1 are decoded. In an
  // entry the low byte is the character and the high byte the repeats less one: 0x0242 places 'B'
  // three times. 0x000A ends a row, and since the last row needs no row end among the entries, the
  // row count is the row ends decoded plus one.
  static const struct {
    const char* name;
    std::vector<uint16_t> table;
    int rows;
    std::vector<std::string> expect;  // the first rows, padded with spaces
  } cases[] = {
      {"high byte is the repeat count less one",
       {4, 0x0041, 0x0242, 0x0143, 0x000A},
       1,
       {"ABBBCC"}},
      {"high byte 0x80 or more places once", {4, 0x8041, 0xFF42, 0x9043, 0x000A}, 1, {"ABC"}},
      {"row ends go to column 0 of the next row",
       {6, 0x0141, 0x000A, 0x000A, 0x0042, 0x0243, 0x000A},
       3,
       {"AA", "", "BCCC"}},
      {"the word after the entries is not decoded", {3, 0x0041, 0x000A, 0x000A}, 2, {"A", ""}},
      {"runs past column 79 are cut at the edge",
       {5, 0x4D41, 0x0542, 0x000A, 0x0043, 0x000A},
       2,
       {std::string(78, 'A') + "BB", "C"}},
      {"a placed 0 becomes a space", {4, 0x0041, 0x0200, 0x0042, 0x000A}, 1, {"A   B"}},
      {"N beyond the table is cut to the table", {99, 0x0041, 0x000A, 0x0042}, 2, {"A", "B"}},
      {"an empty table is one blank row", {}, 1, {""}},
  };
  for (const auto& c : cases) {
    decoded d = decode(c.table);
    EXPECT_EQ(c.rows, d.rows) << c.name;
    for (size_t r = 0; r < c.expect.size(); ++r)
      EXPECT_EQ(padded(c.expect[r]), d.row(r)) << c.name << " row " << r;
    // Cells below the last decoded row must be spaces as well, because the drawing treats a 0 in
    // the buffer as a cell already placed.
    for (int i = c.rows * 80; i < work_buffer_size; ++i)
      ASSERT_EQ(' ', d.bytes[i]) << c.name << " at " << i;
  }
}

TEST(PictureDecode, NeverLeavesTheBuffer) {
  // Thirty row ends in a 2000-byte buffer: rows stop at 25, the rest of the table is dropped.
  std::vector<uint16_t> table = {0};
  // 0x7F2A asks for 128 asterisks, of which the row's edge keeps 80, so each row that fits is
  // filled completely.
  for (int i = 0; i < 30; ++i) table.insert(table.end(), {0x7F2A, picture_row_end});
  // N is taken before the closing row end is added: 1 + 30 x 2 = 61 words, which leaves the 62nd
  // outside the decoded entries.
  table[0] = static_cast<uint16_t>(table.size());
  table.push_back(picture_row_end);
  // The 16 bytes of 0xEE after the work buffer are a guard zone. The decoder is told only
  // work_buffer_size, so a write past it shows up as a changed guard byte.
  std::vector<unsigned char> buffer(work_buffer_size + 16, 0xEE);
  EXPECT_EQ(25, picture_decode(table.data(), table.size(), buffer.data(), work_buffer_size));
  for (int i = 0; i < work_buffer_size; ++i) ASSERT_EQ('*', buffer[i]) << i;
  for (int i = work_buffer_size; i < work_buffer_size + 16; ++i) ASSERT_EQ(0xEE, buffer[i]) << i;
}

TEST(StoredPicture, TableLayout) {
  const uint16_t* t = banner_picture;
  // This has to be an ASSERT, since the checks below read words 0 to 4 and would run off a shorter
  // table.
  ASSERT_GE(banner_picture_words, 5u);
  EXPECT_EQ(banner_picture_words - 1, t[0]) << "N, then the extra row end";
  EXPECT_EQ(picture_row_end, t[banner_picture_words - 1]);
  EXPECT_EQ(0x00C9, t[1]);
  // 0x4D is 77, so this entry places 78 characters. With one corner on each side the top line is 1
  // + 78 + 1 = 80 columns.
  EXPECT_EQ(0x4DCD, t[2]);
  EXPECT_EQ(0x00BB, t[3]);
  EXPECT_EQ(picture_row_end, t[4]);
  // Every row fits 80 columns, no entry places 0, repeat bytes stay within 0-77.
  int col = 0, row_ends = 0;
  // Stopping before t[0] leaves out the extra row end, so the last row's width is checked after
  // the loop and row_ends comes to 22 for 23 rows.
  for (size_t k = 1; k < t[0]; ++k) {
    if (t[k] == picture_row_end) {
      EXPECT_EQ(80, col) << "row " << row_ends;
      col = 0;
      ++row_ends;
      continue;
    }
    EXPECT_NE(0, t[k] & 0xFF) << k;
    EXPECT_LE(t[k] >> 8, 77) << k;
    col += (t[k] >> 8) + 1;
  }
  EXPECT_EQ(80, col);
  EXPECT_EQ(picture_rows - 1, row_ends);
}

TEST(StoredPicture, FrameEmblemAndTextLine) {
  decoded d = decode_stored();
  ASSERT_EQ(picture_rows, d.rows);
  const std::string double_line(78, '\xCD');
  EXPECT_EQ("\xC9" + double_line + "\xBB", d.row(0));
  EXPECT_EQ("\xC8" + double_line + "\xBC", d.row(22));
  int stars = 0;
  for (int r = 1; r <= 21; ++r) {
    std::string row = d.row(r);
    EXPECT_EQ('\xBA', row[0]) << r;
    EXPECT_EQ('\xBA', row[79]) << r;
    // Columns 46 to 76 must be blank in rows 1 to 20, so that a box can stand there without
    // covering any of the picture. Row 21 is exempt because it carries the text line.
    if (r <= 20) {
      EXPECT_EQ(std::string(31, ' '), row.substr(46, 31)) << "box area, row " << r;
    }
    for (int c = 1; c < 79; ++c) {
      char ch = row[c];
      if (r >= 2 && r <= 17) {
        EXPECT_TRUE(ch == ' ' || (ch == '*' && c < 46)) << "emblem, row " << r << " col " << c;
        stars += ch == '*';
      } else if (r != 21) {
        EXPECT_EQ(' ', ch) << "row " << r << " col " << c;
      }
    }
  }
  EXPECT_GT(stars, 100);
  EXPECT_NE(std::string::npos, d.row(21).find("Velmora"));
  for (int r = 23; r < 25; ++r) EXPECT_EQ(std::string(80, ' '), d.row(r));
}

TEST(DissolvePick, RejectsDrawsPastTheCellsAndSkipsDoneCells) {
  // The first 32 bits drawn are the state itself, top bit first: two 11-bit draws are its top
  // 22 bits.
  static const struct {
    // Draws are 11 bits wide, 0 to 2047, so with 1840 cells the values 1840 to 2047 have to be
    // rejected. A state is built as first << 21 | second << 10: with 1840 and 7, the first draw is
    // refused and the second picks cell 7. Rejected draws use up generator bits, while stepping
    // over done cells does not need another draw in these cases.
    const char* name;
    int cells;
    uint32_t state;
    std::vector<int> done;
    int pick;
  } cases[] = {
      {"a draw below cells is taken", 1840, 625u << 21, {}, 625},
      {"a draw equal to cells is drawn again", 1840, 1840u << 21 | 7u << 10, {}, 7},
      {"a draw past cells is drawn again", 1840, 2047u << 21 | 1839u << 10, {}, 1839},
      {"done cells are stepped over", 1840, 5u << 21, {5, 6}, 7},
      {"stepping wraps from the last cell to 0", 1840, 1838u << 21, {1838, 1839, 0}, 1},
      {"a one-row picture", 80, 80u << 21 | 79u << 10, {}, 79},
  };
  for (const auto& c : cases) {
    // A space marks a cell still to be placed and 0 a done one. This is why the decoder must turn
    // a placed 0 into a space.
    std::vector<unsigned char> buffer(work_buffer_size, ' ');
    for (int i : c.done) buffer[i] = 0;
    screen.random_state = c.state;
    EXPECT_EQ(c.pick, dissolve_pick(buffer.data(), c.cells)) << c.name;
  }
}

// The buffer starts as 0xEE, neither a space nor 0, so a drawing that relied on what the caller
// left in it would fail. SetUp gives every test a fresh console cleared to 0x1E.
struct DrawBannerTest : testing::Test {
  std::vector<unsigned char> buffer = std::vector<unsigned char>(work_buffer_size, 0xEE);
  decoded picture = decode_stored();
  void SetUp() override {
    screen_state_reset();
    test_console_start();
    clear_screen(0x1E);
  }
  // The screen shows the whole picture in attr, and nothing below it.
  void expect_full_picture(int attr) {
    for (int r = 0; r < 25; ++r) {
      EXPECT_EQ(picture.row(r), test_console_row(r)) << "row " << r;
      for (int c = 0; c < 80; ++c) ASSERT_EQ(attr, test_console_attr(r, c)) << r << "," << c;
    }
  }
  // Each of the 1840 picture cells is zeroed once placed. The 160 bytes after them keep the spaces
  // that the decoder wrote, since the dissolve never picks a cell there.
  void expect_buffer_spent() {
    for (int i = 0; i < picture_cells; ++i) ASSERT_EQ(0, buffer[i]) << i;
    for (int i = picture_cells; i < work_buffer_size; ++i) ASSERT_EQ(' ', buffer[i]) << i;
  }
};

TEST_F(DrawBannerTest, LeavesTheWholePictureFromSeveralStates) {
  // The buffer is not refilled between rounds: from the second on it comes in spent, so the
  // drawing must decode the picture afresh each time.
  for (uint32_t state : {0x4E38220Cu, 0u, 0xFFFFFFFFu, 0x00000001u, 0x633B3B17u}) {
    SCOPED_TRACE(state);
    test_console_start();
    clear_screen(0x1E);
    screen.random_state = state;
    EXPECT_EQ(picture_cells, draw_picture(banner_picture, banner_picture_words, buffer.data(),
                                          buffer.size(), 0x1E));
    expect_full_picture(0x1E);
    expect_buffer_spent();
    EXPECT_EQ(23, console_grid().row);
    EXPECT_EQ(0, console_grid().col);
  }
}

TEST_F(DrawBannerTest, DrawBannerUsesTheStoredPicture) {
  screen.random_state = 0x4E38220C;
  draw_banner(buffer.data(), 0x1E);
  expect_full_picture(0x1E);
  expect_buffer_spent();
  EXPECT_EQ(23, console_grid().row);
  EXPECT_EQ(0, console_grid().col);
}

// What is on screen at each pause of the dissolve: the order in which cells appeared.
std::vector<std::string> pause_snapshots(uint32_t* state, int attr = 0x07) {
  // The state goes in and out through the pointer: the drawing starts from *state, and the value
  // it ends with is stored back, so a second call continues the sequence. Each shot joins the 25
  // rows into 2000 characters, with cell i at row i / 80, column i % 80.
  std::vector<std::string> shots;
  test_console_start();
  clear_screen(attr);
  test_console.on_pace = [&shots] {
    // This string hides the global screen inside the lambda. The generator's state is set outside
    // it, where the name still means the global.
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += test_console_row(r);
    shots.push_back(screen);
  };
  std::vector<unsigned char> buffer(work_buffer_size);
  screen.random_state = *state;
  draw_banner(buffer.data(), attr);
  *state = screen.random_state;
  return shots;
}

TEST_F(DrawBannerTest, FrameFirstThenPacedDissolve) {
  uint32_t state = 0x4E38220C;
  std::vector<std::string> shots = pause_snapshots(&state);
  // One pause follows every banner_pace_every cells: 1840 / 46 = 40 shots.
  ASSERT_EQ(picture_cells / banner_pace_every, static_cast<int>(shots.size()));
  // The frame is complete from the first pause on, the inside is not.
  std::string first = shots.front();
  EXPECT_EQ(picture.row(0), first.substr(0, 80));
  EXPECT_EQ(picture.row(22), first.substr(22 * 80, 80));
  EXPECT_NE(picture.row(21), first.substr(21 * 80, 80));
}

TEST_F(DrawBannerTest, ZeroStateRevealsInReadingOrder) {
  uint32_t state = 0;
  std::vector<std::string> shots = pause_snapshots(&state);
  // A zero state stays zero, so every draw is 0 and the pick steps forward from cell 0 to the
  // first one not done. That gives reading order.
  EXPECT_EQ(0u, state);
  ASSERT_EQ(40u, shots.size());
  for (size_t k = 0; k < shots.size(); ++k) {
    // After k + 1 pauses exactly the first (k + 1) x 46 cells are placed.
    size_t placed = (k + 1) * banner_pace_every;
    for (size_t i = 0; i < static_cast<size_t>(picture_cells); ++i) {
      bool frame = i < 80 || i >= 22 * 80 || i % 80 == 0 || i % 80 == 79;
      // Frame cells show from the start but still take their turn in the count. At the second
      // pause 92 cells are placed: the 80 of the top line and columns 0 to 11 of row 1.
      char want = i < placed || frame ? static_cast<char>(picture.bytes[i]) : ' ';
      ASSERT_EQ(want, shots[k][i]) << "pause " << k << " cell " << i;
    }
  }
  uint32_t again = 0;
  EXPECT_EQ(shots, pause_snapshots(&again));
}

TEST_F(DrawBannerTest, SecondDrawingContinuesTheGenerator) {
  uint32_t state = 0x4E38220C;
  std::vector<std::string> first = pause_snapshots(&state);
  uint32_t after_first = state;
  EXPECT_NE(0x4E38220Cu, after_first);
  std::vector<std::string> second = pause_snapshots(&state);
  EXPECT_NE(first, second);
  // The frame is the same in both first shots, so a difference here comes from the inner cells
  // that were picked.
  EXPECT_NE(first.front(), second.front());
  // The second drawing is exactly a drawing from where the first left the state.
  uint32_t replay = after_first;
  EXPECT_EQ(second, pause_snapshots(&replay));
  EXPECT_EQ(state, replay);
}

TEST_F(DrawBannerTest, KeyTypedAheadSkipsThePausesAndStaysQueued) {
  test_console_start({0x5000});
  clear_screen(0x1E);
  screen.random_state = 0x4E38220C;
  draw_banner(buffer.data(), 0x1E);
  expect_full_picture(0x1E);
  EXPECT_EQ(1u, test_console.keys.size());
  // The drawing may only look whether a key is waiting. Reading it would take the key from whoever
  // asks for input next.
  EXPECT_EQ(0, test_console.keys_read);
}

TEST_F(DrawBannerTest, KeyTypedDuringTheDissolveEndsThePauses) {
  test_console_start({0x4F00});
  test_console.keys_arrive_after_paces = 5;
  clear_screen(0x1E);
  screen.random_state = 0x4E38220C;
  EXPECT_EQ(picture_cells,
            draw_picture(banner_picture, banner_picture_words, buffer.data(), buffer.size(), 0x1E));
  // The count stops at the pause after which the key arrives, while the remaining cells are still
  // placed without waiting.
  EXPECT_EQ(5, test_console.paces);
  EXPECT_EQ(0, test_console.keys_read);
  ASSERT_EQ(1u, test_console.keys.size());
  expect_full_picture(0x1E);
  expect_buffer_spent();
  EXPECT_EQ(0x4F00, read_key());
}

// A key cuts the show short at any pause: the screen, the spent buffer and the generator's state
// (so the next showing) are exactly those of a drawing that ran in full.
TEST_F(DrawBannerTest, CutShortEndsWhereTheFullDrawingEnds) {
  for (uint32_t start : {0x4E38220Cu, 0u, 0xFFFFFFFFu, 0x633B3B17u}) {
    // Only the final state is wanted here; the shots are dropped. It can match a shortened drawing
    // only if that one still makes all its remaining draws.
    uint32_t full = start;
    pause_snapshots(&full);
    // 0 means the key is there before the first pause, and 39 lets it arrive just before the last
    // of the 40.
    for (int paces : {0, 1, 5, picture_cells / banner_pace_every - 1}) {
      SCOPED_TRACE(testing::Message() << std::hex << start << std::dec << " after " << paces);
      test_console_start({0x4F00});
      test_console.keys_arrive_after_paces = paces;
      clear_screen(0x1E);
      screen.random_state = start;
      draw_banner(buffer.data(), 0x1E);
      EXPECT_EQ(paces, test_console.paces);
      EXPECT_EQ(full, screen.random_state);
      expect_full_picture(0x1E);
      expect_buffer_spent();
      EXPECT_EQ(23, console_grid().row);
      EXPECT_EQ(0, console_grid().col);
    }
  }
}

// Drawn in one pass, the picture takes no pause and ends as the paced drawing does: the same
// screen, the spent buffer and the generator's state, so the next showing is the same too.
TEST_F(DrawBannerTest, OnePassEndsWhereThePacedDrawingEnds) {
  for (uint32_t start : {0x4E38220Cu, 0u, 0xFFFFFFFFu, 0x633B3B17u}) {
    SCOPED_TRACE(testing::Message() << std::hex << start);
    uint32_t full = start;
    pause_snapshots(&full);
    test_console_start();
    clear_screen(0x1E);
    screen.random_state = start;
    // The last argument turns pacing off, with no key queued that could be the reason for the
    // missing pauses.
    draw_banner(buffer.data(), 0x1E, false);
    EXPECT_EQ(0, test_console.paces);
    EXPECT_EQ(full, screen.random_state);
    expect_full_picture(0x1E);
    expect_buffer_spent();
    EXPECT_EQ(23, console_grid().row);
    EXPECT_EQ(0, console_grid().col);
  }
}

TEST_F(DrawBannerTest, OneRowPictureKeepsItsTopLine) {
  const std::vector<uint16_t> table = {4, 0x00C9, 0x4DCD, 0x00BB, 0x000A};
  screen.random_state = 0x4E38220C;
  // The return value is the number of cells, one row of 1 + 78 + 1 = 80 here, and the cursor goes
  // to the row below the picture, not to a fixed row 23.
  EXPECT_EQ(80, draw_picture(table.data(), table.size(), buffer.data(), buffer.size(), 0x07));
  EXPECT_EQ("\xC9" + std::string(78, '\xCD') + "\xBB", test_console_row(0));
  EXPECT_EQ(1, console_grid().row);
  EXPECT_EQ(0, console_grid().col);
}

}  // namespace
