// The menu box: its lines for short and long menus, the title, and where the labels go.
#include "screen/menu_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/screen_fixture.h"
#include "test_console.h"

namespace {

// Draws the menu box and its labels on the test console and compares the result with rows written
// out as text. The box fills columns 46 to 76, with its top border on row 2, the title on row 3, a
// divider on row 4 and labels from row 5. The strings here are the 31-column pieces from which the
// expected screens are built, and draw() produces the actual ones.
const std::string top = "╔═════════════════════════════╗";
const std::string side = "║                             ║";
const std::string divider = "╟─────────────────────────────╢";
const std::string bottom = "╚═════════════════════════════╝";
const std::string blank(31, ' ');

// One border, three spaces, 26 cells of text and the other border make 31 columns. The text may
// have at most 26 characters, one byte each: the subtraction is unsigned and would wrap round for
// a longer one.
std::string inside(const std::string& text) {
  return "║   " + text + std::string(26 - text.size(), ' ') + "║";
}

std::vector<std::string> labels(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("Item " + std::to_string(i + 1));
  return out;
}

// Draws the box and labels as the main loop does and returns columns 46-76 of all 25 rows.
std::vector<std::string> draw(test_ring* ring, int count) {
  test_console_start();
  clear_screen(0x1E);
  // The box learns the number of items only from count, so it has to match the ring that
  // place_items walks next.
  draw_menu_box(0x1E, menu_title, count);
  place_items(ring->first(), 5, 50, 0x1E);
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) rows.push_back(test_console_text(r, 46, 31));
  return rows;
}

// Three labels fill rows 5 to 7, and nine empty rows follow before the bottom border on row 17,
// where a menu of twelve would also put it.
TEST(MenuBox, ThreeItemsKeepTheFullHeight) {
  test_ring ring({"Alpha", "Beta", "Gamma"});
  std::vector<std::string> want = {blank,
                                   blank,
                                   top,
                                   inside("Velmora"),
                                   divider,
                                   inside("Alpha"),
                                   inside("Beta"),
                                   inside("Gamma"),
                                   side,
                                   side,
                                   side,
                                   side,
                                   side,
                                   side,
                                   side,
                                   side,
                                   side,
                                   bottom,
                                   blank,
                                   blank,
                                   blank,
                                   blank,
                                   blank,
                                   blank,
                                   blank};
  EXPECT_EQ(want, draw(&ring, 3));
}

// Thirteen is the first count that needs more than the minimum height.
TEST(MenuBox, ThirteenAndFifteenItemsGrowTheBox) {
  for (int n : {13, 15}) {
    test_ring ring(labels(n));
    std::vector<std::string> want = {blank, blank, top, inside("Velmora"), divider};
    for (int i = 1; i <= n; ++i) want.push_back(inside("Item " + std::to_string(i)));
    want.push_back(bottom);  // row n + 5, right below the last label on row n + 4
    while (want.size() < 25) want.push_back(blank);
    EXPECT_EQ(want, draw(&ring, n)) << n << " items";
    // The height leaves out the top and bottom borders but counts the title and divider, hence n +
    // 2: 13 items give 15, rows 3 to 17.
    EXPECT_EQ(n + 2, box_height(n));
  }
  EXPECT_EQ(14, box_height(1));
  EXPECT_EQ(14, box_height(12));
}

TEST(MenuBox, EverythingIsNormalAndOutsideUntouched) {
  test_ring ring({"Alpha", "Beta", "Gamma"});
  draw(&ring, 3);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) ASSERT_EQ(0x1E, test_console_attr(r, c)) << r << "," << c;
    EXPECT_EQ(std::string(46, ' '), test_console_row(r).substr(0, 46)) << r;
    // The box ends at column 76, which leaves 77 to 79. The offsets work because test_console_row
    // gives one byte per cell, even for border characters.
    EXPECT_EQ(std::string(3, ' '), test_console_row(r).substr(77)) << r;
  }
}

TEST(MenuBox, PlaceItemsRecordsRowAndColumnInRingOrder) {
  test_ring ring({"Alpha", "Beta", "Gamma", "Delta"});
  draw(&ring, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(5 + i, ring.items[i].row) << i;
    EXPECT_EQ(50, ring.items[i].col) << i;
  }
  // Starting elsewhere in the ring writes from there, wrapping round to the items before it.
  test_console_start();
  // Gamma goes to row 8, Delta to 9, then Alpha to 10 and Beta to 11. The new positions replace
  // those recorded by the first drawing.
  place_items(&ring.items[2], 8, 20, 0x1E);
  EXPECT_EQ(8, ring.items[2].row);
  EXPECT_EQ(11, ring.items[1].row);
  EXPECT_EQ("Beta", test_console_row(11).substr(20, 4));
}

TEST(MenuBox, LongTextStopsAtTheRightEdge) {
  // The menu reader keeps labels to 22 characters; a longer one still leaves the box whole.
  test_ring ring({std::string(40, 'x')});
  std::vector<std::string> rows = draw(&ring, 1);
  // Columns 50 to 75 hold 26 of the 40 characters, and the border at 76 survives.
  EXPECT_EQ(inside(std::string(26, 'x')), rows[5]);
  test_console_start();
  draw_menu_box(0x07, std::string(40, 'T').c_str(), 1);
  EXPECT_EQ(inside(std::string(26, 'T')), test_console_text(3, 46, 31));
  test_console_start();
  // An empty title leaves the title row as a plain side row.
  draw_menu_box(0x07, "", 1);
  EXPECT_EQ(side, test_console_text(3, 46, 31));
}

}  // namespace
