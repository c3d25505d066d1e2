// The selection loop: every key of the table, wrap-around, the letter search and the bar itself.
#include "screen/choose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/mouse_report.h"
#include "screen/menu_box.h"
#include "screen/screen_fixture.h"
#include "test_console.h"

namespace {

// Drives the menu's selection loop against a test console and checks which label it ends on, how
// many keys it read and how often it beeped. A test queues key values, mouse reports among them,
// places a ring of labels from row 5, column 50, and lets choose_item run until a key or click
// ends it. The item returned is turned into its index in the ring, with -1 for none. Further tests
// call item_at and find_by_letter directly, with no loop running, and one records the screen at
// each key read to see the bar while it is shown.
struct ChooseTest : testing::Test {
  // The two attributes differ in both hex digits, so a cell with only its foreground or background
  // changed matches neither. BarCoversExactlyTheLabel repeats the values as literals, so a change
  // here has to be made there too.
  static constexpr int normal = 0x1E, highlight = 0x69;
  // Places the ring, runs the loop on these keys; the index chosen, -1 for none.
  int choose(test_ring* ring, const std::vector<int>& keys) {
    // choose_item does not return until something ends its loop, so the whole key list is queued
    // before it starts.
    test_console_start(keys);
    clear_screen(normal);
    // The first label goes to row 5, column 50, and each later one a row lower; the mouse tests
    // use the same place for their click positions.
    place_items(ring->first(), 5, 50, normal);
    return ring->index_of(choose_item(ring->first(), normal, highlight));
  }
};

// Each case starts with the bar on Alpha, index 0, and moves round four labels. Five downs
// therefore pass 1, 2, 3 and 0 and stop at 1, while one step back from 0 lands on 3.
TEST_F(ChooseTest, MovementKeys) {
  static const struct {
    const char* name;
    std::vector<int> keys;
    // Index into Alpha, Beta, Gamma, Delta. Leaving with Escape gives -1 wherever the bar stood,
    // as "escape after moving" shows.
    int chosen;
  } cases[] = {
      {"enter", {key_enter}, 0},
      {"escape", {key_escape}, -1},
      {"escape after moving", {key_down, key_escape}, -1},
      {"tab", {key_tab, key_enter}, 1},
      {"space", {key_space, key_enter}, 1},
      {"right", {key_right, key_enter}, 1},
      {"down", {key_down, key_down, key_enter}, 2},
      {"shift+tab from first wraps to last", {key_shift_tab, key_enter}, 3},
      {"left from first wraps to last", {key_left, key_enter}, 3},
      {"up from first wraps to last", {key_up, key_enter}, 3},
      {"up", {key_down, key_down, key_up, key_enter}, 1},
      {"down from last wraps to first", {key_end, key_down, key_enter}, 0},
      {"end", {key_end, key_enter}, 3},
      {"end from the middle", {key_down, key_end, key_enter}, 3},
      {"end on the last item stays", {key_up, key_end, key_enter}, 3},
      {"home", {key_down, key_down, key_home, key_enter}, 0},
      {"five downs go round once",
       {key_down, key_down, key_down, key_down, key_down, key_enter},
       1},
      {"keys run out: read as escape", {key_down}, -1},
  };
  for (const auto& c : cases) {
    // A new ring for each case, so nothing one case does to its items can reach the next.
    test_ring ring({"Alpha", "Beta", "Gamma", "Delta"});
    EXPECT_EQ(c.chosen, choose(&ring, c.keys)) << c.name;
    // Moving is silent even where it wraps or where End finds the bar already on the last label.
    EXPECT_EQ(0, test_console.beeps) << c.name;
    // Enter and Escape end the loop at once; running out costs one more (Escape) read.
    bool ends = c.keys.back() == key_enter || c.keys.back() == key_escape;
    // The read count shows that the loop stopped at the right key, which the index alone would
    // not. The case with only key_down expects 2 reads: the Down, then the Escape supplied by the
    // empty queue.
    EXPECT_EQ(static_cast<int>(c.keys.size()) + (ends ? 0 : 1), test_console.keys_read) << c.name;
  }
}

// The search begins after the current item, goes round and tries the current item last. With
// Alpha, beta, Bravo, Cello and box, the keys b, B, b, B stop at 1, 2, 4 and then 1 again. A beep
// is expected only for a character that no label starts with; a key carrying no character is
// passed over silently.
TEST_F(ChooseTest, LetterSearch) {
  static const struct {
    const char* name;
    // Some labels are split into two literals because a hex escape takes in every hex digit that
    // follows: written as one, "\x90cole" would read the c as part of the escape.
    std::vector<std::string> labels;
    std::vector<int> keys;  // Enter is added at the end
    // The beep count separates a failed search from an ignored key, since both leave the bar in
    // place. For 0x00C7 it also guards the top bit: cut to seven bits the key would be 0x47, a G,
    // and would find Gamma without a beep.
    int chosen, beeps;
  } cases[] = {
      {"first match after the current item",
       {"Alpha", "beta", "Bravo", "Cello", "box"},
       {'b'},
       1,
       0},
      {"again moves to the next match",
       {"Alpha", "beta", "Bravo", "Cello", "box"},
       {'b', 'b'},
       2,
       0},
      {"upper case finds lower case",
       {"Alpha", "beta", "Bravo", "Cello", "box"},
       {'B', 'B', 'B'},
       4,
       0},
      {"matches wrap round",
       {"Alpha", "beta", "Bravo", "Cello", "box"},
       {'b', 'B', 'b', 'B'},
       1,
       0},
      {"search starts after the current item",
       {"Alpha", "beta", "Bravo", "Cello", "box"},
       {key_down, key_down, 'b'},
       4,
       0},
      {"scan code does not matter", {"Alpha", "beta", "Cello"}, {0x2E63}, 2, 0},
      {"the current item as the only match", {"Alpha", "Beta", "Gamma"}, {'a'}, 0, 0},
      {"current and only match after moving", {"Alpha", "Beta", "Gamma"}, {key_down, 'B'}, 1, 0},
      {"no match beeps and stays", {"Alpha", "Beta", "Gamma"}, {key_down, 'z'}, 1, 1},
      {"F1 is ignored", {"Alpha", "Beta", "Gamma"}, {key_down, key_f1}, 1, 0},
      {"a key without a character is ignored", {"Alpha", "\x80x"}, {0x8500, 0x2D00}, 0, 0},
      // Letters above 0x7F: the key's whole low byte, case-blind where code page 437 has both.
      {"a letter above 0x7F finds its label", {"Alpha", "\x82t\xE9", "Gamma"}, {0x0082}, 1, 0},
      {"its capital finds it too",
       {"Alpha", "\x82t\xE9",
        "\x90"
        "cole"},
       {0x0090, 0x0090, 0x0090},
       1,
       0},
      {"small and capital u with diaeresis alike",
       {"Alpha",
        "\x9A"
        "bel",
        "\x81"
        "ber"},
       {0x0081, 0x0081},
       2,
       0},
      {"greek pair", {"Alpha", "\xE4igma"}, {0x00E5}, 1, 0},
      {"no capital in the set: only the letter itself",
       {"Alpha", "\x83ge", "\x85 la"},
       {0x0083, 'a', 'A'},
       0,
       0},
      {"0x80 is a letter (capital C with cedilla)", {"Alpha", "\x80x"}, {0x0087}, 1, 0},
      {"the top bit is never dropped", {"Alpha", "Beta", "Gamma"}, {0x00C7}, 0, 1},
      {"a letter above 0x7F no label has", {"Alpha", "\x82t\xE9"}, {0x0094}, 0, 1},
      {"space moves and never searches", {"Alpha", "Beta", " Spaced"}, {key_space}, 1, 0},
      {"a digit searches too", {"Alpha", "2nd", "Gamma"}, {'2'}, 1, 0},
      {"keypad values outside the table search", {"Alpha", "Beta"}, {0x4838}, 0, 1},
      // Characters typed beyond code page 437, any script, case-blind by Unicode's folding.
      {"ε finds Ελληνικά",
       {"Alpha", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
       {key_of_char(0x3B5)},
       1,
       0},
      {"р finds Русский",
       {"Alpha", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
       {key_of_char(0x440)},
       1,
       0},
      {"Ж finds жук", {"Alpha", "\xD0\xB6\xD1\x83\xD0\xBA"}, {key_of_char(0x416)}, 1, 0},
      {"ä finds Ärger", {"Alpha", "\xC3\x84rger"}, {key_of_char(0xE4)}, 1, 0},
      {"ä finds an Ä written with a mark", {"Alpha", "A\xCC\x88rger"}, {key_of_char(0xE4)}, 1, 0},
      {"ä finds a code page 437 Ä",
       {"Alpha",
        "\x8E"
        "kel"},
       {key_of_char(0xE4)},
       1,
       0},
      {"a code page 437 key finds a UTF-8 label", {"Alpha", "\xC3\xA9t\xC3\xA9"}, {0x0082}, 1, 0},
      {"中 finds 中文", {"Alpha", "\xE4\xB8\xAD\xE6\x96\x87"}, {key_of_char(0x4E2D)}, 1, 0},
      {"an accent makes another letter", {"Alpha", "\xC3\xA4pfel"}, {'a', 'a'}, 0, 0},
      {"a letter no label starts with beeps once", {"Alpha", "Beta"}, {key_of_char(0x3B6)}, 0, 1},
      {"an override starts no label",
       {"Alpha",
        "\xE2\x80\xAE"
        "evil"},
       {key_of_char(0x202E), 'e'},
       0,
       2},
  };
  for (const auto& c : cases) {
    test_ring ring(c.labels);
    std::vector<int> keys = c.keys;
    // The added Enter turns the bar's position into the returned index, so a case can tell where
    // its last search stopped.
    keys.push_back(key_enter);
    EXPECT_EQ(c.chosen, choose(&ring, keys)) << c.name;
    EXPECT_EQ(c.beeps, test_console.beeps) << c.name;
    // An empty queue means the loop lasted until the added Enter; a letter that chose its label at
    // once would leave keys behind.
    EXPECT_TRUE(test_console.keys.empty()) << c.name;
  }
}

// A mouse report's read_key value.
int report(mouse_button button, bool release, int row, int col) {
  return mouse_value({button, release, row, col});
}
// A press alone only moves the bar or readies a click; running a label takes the release as well.
int press(int row, int col) {
  return report(mouse_left, false, row, col);
}
int let_go(int row, int col) {
  return report(mouse_left, true, row, col);
}
// The position 0, 0 is off every label, so these cases show that the wheel moves the bar wherever
// the pointer is.
int wheel(bool down) {
  return report(down ? mouse_wheel_down : mouse_wheel_up, false, 0, 0);
}

// A click runs a label only if the press lands on the label already under the bar and the very
// next event is its release there. On another label the press just moves the bar, so running Gamma
// from the start takes two clicks, four events in all.
TEST_F(ChooseTest, Mouse) {
  // Labels at column 50, rows 5-8: Alpha, Beta, Gamma, Delta (columns 50-54 for Delta).
  static const struct {
    const char* name;
    // Keys and mouse reports share one queue, in the order the loop reads them, so a key can be
    // put between a press and its release.
    std::vector<int> events;
    int chosen;
    int reads;  // the loop ends at this read
  } cases[] = {
      {"a click on the third label moves the bar there",
       {press(7, 50), let_go(7, 50), key_enter},
       2,
       3},
      {"a second click runs it as it is let go",
       {press(7, 52), let_go(7, 52), press(7, 52), let_go(7, 52)},
       2,
       4},
      {"a click on the bar's label runs it", {press(5, 54), let_go(5, 54)}, 0, 2},
      {"the old form's release names no button and still runs it",
       {press(5, 50), report(mouse_unnamed, true, 5, 50)},
       0,
       2},
      {"let go elsewhere: nothing runs",
       {key_down, press(6, 50), let_go(7, 50), key_escape},
       -1,
       4},
      {"a key between press and release: nothing runs",
       {key_down, press(6, 50), key_up, let_go(6, 50), key_escape},
       -1,
       5},
      {"another button let go: nothing runs",
       {key_down, press(6, 50), report(mouse_right, true, 6, 50), key_escape},
       -1,
       4},
      {"a release alone does nothing", {key_down, let_go(6, 50), key_escape}, -1, 3},
      {"the wheel down moves as Down and wraps",
       {key_end, wheel(true), wheel(true), key_enter},
       1,
       4},
      {"the wheel up moves as Up and wraps", {wheel(false), key_enter}, 3, 2},
      {"the wheel over a label does not run it",
       {report(mouse_wheel_down, false, 6, 50), report(mouse_wheel_down, true, 6, 50), key_enter},
       1,
       3},
      {"the label's last cell counts, the next one not",
       {press(8, 55), press(8, 54), key_enter},
       3,
       3},
      {"clicks elsewhere do nothing",
       {key_down, press(6, 49), let_go(6, 49), press(6, 54), press(9, 50), press(4, 50),
        press(3, 50), press(0, 0), press(255, 255), key_enter},
       1,
       10},
      {"other buttons and sideways wheels do nothing",
       {key_down, report(mouse_middle, false, 7, 50), report(mouse_right, false, 8, 50),
        report(mouse_other, false, 5, 50), report(mouse_other, true, 5, 50), key_enter},
       1,
       6},
  };
  for (const auto& c : cases) {
    test_ring ring({"Alpha", "Beta", "Gamma", "Delta"});
    test_console_start();
    test_console.keys.assign(c.events.begin(), c.events.end());
    clear_screen(normal);
    // The same placing as in choose(); the rows and columns in the table above depend on it.
    place_items(ring.first(), 5, 50, normal);
    EXPECT_EQ(c.chosen, ring.index_of(choose_item(ring.first(), normal, highlight))) << c.name;
    // Shows which event ended the loop. Had the second click's release not run its label, the
    // empty queue would have given an Escape at a fifth read, and -1.
    EXPECT_EQ(c.reads, test_console.keys_read) << c.name;
    EXPECT_EQ(0, test_console.beeps) << c.name << ": a report is no letter";
  }
}

// The long label has 40 characters but only columns 50 to 75 are shown, 26 cells, so column 75
// hits it and column 76 does not.
TEST_F(ChooseTest, ClicksMapThroughTheLabelsAsShown) {
  // A label too long for the box is cut at its right edge (column 76): so is its click area.
  test_ring ring({"A", std::string(40, 'x'), ""});
  test_console_start();
  place_items(ring.first(), 5, 50, normal);
  EXPECT_EQ(0, ring.index_of(item_at(ring.first(), 5, 50)));
  EXPECT_EQ(-1, ring.index_of(item_at(ring.first(), 5, 51)));
  EXPECT_EQ(1, ring.index_of(item_at(ring.first(), 6, 75)));
  EXPECT_EQ(-1, ring.index_of(item_at(ring.first(), 6, 76)));
  EXPECT_EQ(-1, ring.index_of(item_at(ring.first(), 7, 50))) << "an empty label has no cell";
  // With no ring there is nothing to search, and the answer is the same null as for a miss.
  EXPECT_EQ(nullptr, item_at(nullptr, 5, 50));
}

// A UTF-8 label's click area is its columns, not its bytes: 中文 is six bytes, four columns.
TEST_F(ChooseTest, ClicksMapThroughTheColumnsALabelTakes) {
  // Both labels are six bytes long, so counting bytes would stretch each to column 55. The first
  // takes columns 50 to 53, two for each character; the second takes 50 to 52, as the combining
  // accent shares the cell of its e.
  test_ring ring({"\xE4\xB8\xAD\xE6\x96\x87", "e\xCC\x81t\xC3\xA9"});
  test_console_start();
  place_items(ring.first(), 5, 50, normal);
  EXPECT_EQ(0, ring.index_of(item_at(ring.first(), 5, 53))) << "the right half of 文";
  EXPECT_EQ(-1, ring.index_of(item_at(ring.first(), 5, 54)));
  EXPECT_EQ(1, ring.index_of(item_at(ring.first(), 6, 52)));
  EXPECT_EQ(-1, ring.index_of(item_at(ring.first(), 6, 53))) << "été is three columns";
}

// The same ring is shown twice on purpose: the first showing ends on index 2, and the second must
// not start from there.
TEST_F(ChooseTest, EachShowingStartsOnTheFirstItem) {
  test_ring ring({"Alpha", "Beta", "Gamma"});
  EXPECT_EQ(2, choose(&ring, {key_end, key_enter}));
  EXPECT_EQ(0, choose(&ring, {key_enter}));
}

TEST_F(ChooseTest, NoRingChoosesNothing) {
  EXPECT_EQ(nullptr, choose_item(nullptr, normal, highlight));
}

// The bar exists only while the loop waits for a key, so the screen is captured from inside each
// read. Three keys give three captures, with the bar on rows 5, 6 and 7 in turn.
TEST_F(ChooseTest, BarCoversExactlyTheLabel) {
  test_ring ring({"Alpha", "Be", "Gamma"});
  test_console_start({key_down, key_down, key_escape});
  clear_screen(normal);
  draw_menu_box(normal, menu_title, 3);
  place_items(ring.first(), 5, 50, normal);
  struct seen {
    int row, col;
    std::vector<int> attrs;  // rows 5-7, columns 46-76
  };
  std::vector<seen> shots;
  // The hook runs at each key read, before that key has any effect, so capture k shows the bar on
  // label k. It holds shots by reference, which must outlive every read made while it is set.
  test_console.on_read = [&shots] {
    seen s{console_grid().row, console_grid().col, {}};
    // Cells are stored row after row, 31 to a row, so row 6, column 50 becomes entry 1 * 31 + 4 =
    // 35.
    for (int r = 5; r <= 7; ++r)
      for (int c = 46; c <= 76; ++c) s.attrs.push_back(console_grid().cells[r * 80 + c].attr);
    shots.push_back(s);
  };
  EXPECT_EQ(nullptr, choose_item(ring.first(), normal, highlight));
  // Stops the test here if a capture is lacking, because the loop below indexes shots[0] to
  // shots[2].
  ASSERT_EQ(3u, shots.size());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(5 + k, shots[k].row) << "cursor at the label, read " << k;
    EXPECT_EQ(50, shots[k].col) << "read " << k;
    // These labels are plain ASCII, so the byte count is also the number of columns the bar must
    // cover.
    int len = static_cast<int>(ring.labels[k].size());
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 31; ++c) {
        // Column 50 is offset 4 from column 46. For "Be" the bar is offsets 4 and 5, so columns 49
        // and 52 must keep the normal colours.
        bool bar = r == k && c >= 4 && c < 4 + len;
        EXPECT_EQ(bar ? 0x69 : 0x1E, shots[k].attrs[r * 31 + c])
            << "read " << k << " row " << 5 + r << " col " << 46 + c;
      }
    }
  }
  // Once chosen or left, every label is back in the normal colours, text unchanged.
  for (int r = 5; r <= 7; ++r)
    for (int c = 46; c <= 76; ++c) ASSERT_EQ(0x1E, test_console_attr(r, c));
  EXPECT_EQ("Be", test_console_row(6).substr(50, 2));
  EXPECT_EQ(7, console_grid().row) << "cursor stays at the start of the last label";
  EXPECT_EQ(50, console_grid().col);
}

// The item passed in is where the search starts, and it is tried last: t from Ten wraps past "one"
// to Two, and O from "one" goes all the way round to itself.
TEST_F(ChooseTest, FindByLetterGoesRoundTheRing) {
  test_ring ring({"one", "Two", "three", "Ten"});
  EXPECT_EQ(1, ring.index_of(find_by_letter(&ring.items[0], 't')));
  EXPECT_EQ(3, ring.index_of(find_by_letter(&ring.items[2], 'T')));
  EXPECT_EQ(1, ring.index_of(find_by_letter(&ring.items[3], 't')));
  EXPECT_EQ(0, ring.index_of(find_by_letter(&ring.items[0], 'O')));
  EXPECT_EQ(-1, ring.index_of(find_by_letter(&ring.items[0], 'x')));
  // The low byte is 0, so the value holds no character to look for and finds nothing.
  EXPECT_EQ(-1, ring.index_of(find_by_letter(&ring.items[0], 0x3B00)));
}

}  // namespace
