// The menu file loader: lines, items, colour directives, and the failures of a bad file.
#include "menu/menu_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu_text.h"
#include "test_dos.h"

namespace {

// Checks how menu text becomes a ring of items plus colours in a menu_file. The MenuFile tests
// load through substitute file services held in the global test_dos, so both the text and the
// point where a read fails are set in memory; the MenuFilePosix tests use real files and the PATH
// variable. load() releases the ring of the load before, so an item pointer must not be used after
// the next load. TearDown releases the last ring before it stops the substitute services.
class MenuFile : public testing::Test {
 protected:
  void SetUp() override { test_dos_start(); }
  void TearDown() override {
    release_menu(menu_.first);
    test_dos_stop();
  }
  // Loads text as the menu; the test fails when it does not load.
  menu_item* load(const std::string& text) {
    release_menu(menu_.first);
    // An ASSERT cannot stand in a function that returns a value, so a failed load goes on to the
    // return; a caller that walks the ring in a loop of cases checks for null itself.
    EXPECT_EQ(menu_loaded, load_menu_text(text, &menu_));
    return menu_.first;
  }
  menu_file menu_;
};

// The ids of a ring in order, joined with ",".
std::string ring_ids(menu_item* first) {
  std::string ids;
  menu_item* item = first;
  // The test comes after the step because the walk ends where it began: a single item, linked to
  // itself, is still listed once. first must not be null.
  do {
    ids += (ids.empty() ? "" : ",") + std::to_string(item->id);
    item = item->next;
  } while (item != first);
  return ids;
}

// Builds lines numbered from 1: item_lines(2) gives "1 L1 prog", "2 L2 prog", each with its line
// feed.
std::string item_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + " L" + std::to_string(i) + " prog\n";
  return text;
}

}  // namespace

TEST_F(MenuFile, ItemsFormARingInFileOrder) {
  // The line of two blanks has no words and makes no item, so three items come from four lines.
  // The unquoted word after the second command is dropped.
  menu_item* first = load("1 Edit edit\n  \n2 \"Spread sheet\" \" calc -x \" ignored\n3 Quit\n");
  ASSERT_EQ(3, menu_.item_count);
  EXPECT_EQ("Edit|Spread sheet|Quit", ring_labels(first));
  EXPECT_STREQ("calc -x", first->next->command);  // spaces at the ends of the quotes go
  EXPECT_STREQ("", first->prev->command);         // no command: the shared empty string
  EXPECT_EQ(first->prev, first->next->next);
  EXPECT_EQ(first, first->prev->next);
  EXPECT_EQ(0, first->row);
}

TEST_F(MenuFile, SingleItemLinksToItself) {
  menu_item* first = load("5 Only one");
  EXPECT_EQ(first, first->next);
  EXPECT_EQ(first, first->prev);
  EXPECT_STREQ("one", first->command);  // no final line feed: the last line still counts
}

TEST_F(MenuFile, FifteenItemsAtMostAndNothingReadAfter) {
  // The loader stops once it has its fifteenth item, so neither items 16 to 20 nor the directive
  // behind them is reached, and the foreground keeps its default of 7.
  menu_item* first = load(item_lines(20) + "SET COLOR FOREGRND 14\n");
  EXPECT_EQ(15, menu_.item_count);
  EXPECT_STREQ("L15", first->prev->label);
  EXPECT_EQ(7, menu_.foreground);
}

TEST_F(MenuFile, LabelsCutAtTwentyTwo) {
  menu_item* first = load("1 \"" + std::string(30, 'x') + "\" p\n");
  EXPECT_EQ(std::string(22, 'x'), first->label);
}

// The label's field holds 22 characters; what is past them is dropped, and never becomes the
// command of an item that has none.
TEST_F(MenuFile, ALongLabelWithoutACommandHasNoCommand) {
  menu_item* first =
      load("100 \"Thirty characters long p100 dangerous\"\n5 \"Thirty characters long p5 arg\"\n");
  for (menu_item* item : {first, first->next}) {
    EXPECT_STREQ("Thirty characters long", item->label);
    EXPECT_STREQ("", item->command);
  }
}

TEST_F(MenuFile, LinesAndSkips) {
  // Ids are read as 16-bit numbers: 65536 wraps to 0 and is kept, 40000 becomes -25536 and is
  // skipped, as is 256, since 0 to 255 is the range. The NUL case passes its length, 15, because a
  // string built from the bare literal would end at the NUL. The literal after \x1A is split so
  // that the 2 is not read as another hex digit. "# " and 130 dashes make 132 characters, exactly
  // one full piece, so what follows on that line tests whether the comment still holds.
  static const struct {
    const char* name;
    std::string text;
    std::string labels;
    std::string ids;
  } cases[] = {
      {"one-word lines are skipped", "lonely\n1 A a\n", "A", "1"},
      {"non-number first word gives id 0", "Quit now\n", "now", "0"},
      {"65536 wraps to id 0", "65536 Wrap w\n", "Wrap", "0"},
      {"40000 is negative and skipped", "40000 Neg n\n256 Big b\n-1 Low l\n255 Top t\n", "Top",
       "255"},
      {"carriage returns anywhere are dropped", "1 A\rB\r\n2 C c\r", "AB|C", "1,2"},
      {"0x1A ends the file",
       "1 A a\n\x1A"
       "2 B b\n",
       "A", "1"},
      {"the unquoted second word is the command", "1 Word processor /s\n", "Word", "1"},
      {"three-word directive is an item", "SET COLOR FOREGRND\n", "COLOR", "0"},
      {"signed value makes an item", "SET COLOR FOREGRND +3\n", "COLOR", "0"},
      {"non-digit value makes an item", "SET COLOR FOREGRND x\n", "COLOR", "0"},
      {"unknown directive word is skipped", "SET COLOR BORDER 3\n1 A a\n", "A", "1"},
      {"FOREGROUND is consumed, changes nothing", "SET COLOR FOREGROUND 3\n1 A a\n", "A", "1"},
      {"NUL bytes end the line's text", std::string("1 A\0junk\n2 B b\n", 15), "A|B", "1,2"},
      {"comment lines are skipped", "# Front desk\n  #1 Old o\n#\n1 A a\n# 2 B b\n", "A", "1"},
      {"a comment runs to the end of a long line",
       "# " + std::string(130, '-') + " 2 Tail t\n1 A a\n", "A", "1"},
      {"the piece after a long comment's line is read again",
       "# " + std::string(130, '-') + "\n2 B b\n", "B", "2"},
  };
  for (const auto& c : cases) {
    menu_item* first = load(c.text);
    // Stops here on a failed load, because ring_ids reads the first item without a check.
    ASSERT_NE(nullptr, first) << c.name;
    EXPECT_EQ(c.labels, ring_labels(first)) << c.name;
    EXPECT_EQ(c.ids, ring_ids(first)) << c.name;
    // Lines that only look like directives must leave the default alone: "FOREGRND +3" becomes an
    // item and does not set 3.
    EXPECT_EQ(7, menu_.foreground) << c.name;
  }
}

// A read that fails ends the file where it stands: the items read so far make the menu, as at
// the end of the file, and a file whose first read fails has no commands.
TEST_F(MenuFile, AReadErrorEndsTheMenuWhereItIs) {
  // Each short line is 6 bytes, so a failure at 9 leaves "2 B", still an item, and one at 1 leaves
  // the single word "1", which makes none. At 600 the failure falls among the x's, after the first
  // 512-byte buffer; the pieces of the long line after its first are single words and add no
  // items.
  static const struct {
    size_t at;  // where reading fails
    int rc;
    const char* labels;
  } cases[] = {
      {12, menu_loaded, "A|B"},  // after two whole lines
      {9, menu_loaded, "A|B"},   // in the middle of the second
      {3, menu_loaded, "A"},     // after "1 A": an item without a command
      {600, menu_loaded, "A|B|C|Long"},
      {1, menu_no_commands, ""},
      {0, menu_no_commands, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    test_dos.files["/m"] = "1 A a\n2 B b\n3 C c\n4 Long \"" + std::string(600, 'x') + "\"\n";
    test_dos.read_error_at["/m"] = c.at;
    // Released by hand, since load() would insist on success. A failed load empties the record, so
    // the next pass does not release the same ring twice.
    release_menu(menu_.first);
    ASSERT_EQ(c.rc, menu_file_load("/m", &menu_));
    if (c.rc == menu_loaded) {
      EXPECT_EQ(c.labels, ring_labels(menu_.first));
    }
  }
}

// A menu found but not opened reads as empty, as a directory of that name does; but where the
// system had no descriptor or memory for the open, that is what is said, file and reason.
TEST_F(MenuFile, AnOpenThatTheSystemCouldNotDoIsSaid) {
  static const struct {
    int error;
    int rc;
  } cases[] = {{EMFILE, menu_cannot_open},
               {ENFILE, menu_cannot_open},
               {ENOMEM, menu_cannot_open},
               {EACCES, menu_no_commands},
               {EISDIR, menu_no_commands}};
  test_dos.files["/m"] = "1 A a\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    test_dos.fail_open = c.error;
    ASSERT_EQ(c.rc, menu_file_load("/m", &menu_));
    EXPECT_EQ(nullptr, menu_.first);
    std::string said =
        c.rc == menu_cannot_open ? "cannot open /m: " + std::string(strerror(c.error)) + "\n" : "";
    EXPECT_EQ(said, menu_.failure);
  }
}

TEST_F(MenuFile, ColourDirectives) {
  static const struct {
    const char* text;
    int fg, bg, bar = -1;
  } cases[] = {
      {"SET COLOR FOREGRND 14\nSET COLOR BACKGRND 1\n", 14, 1},
      {"s c f 3\n", 3, 0},
      {"set colour b 2\n", 7, 0},  // "colour" is not a prefix of COLOR: an item line
      {"SET COLOR FOREGRND 16\nSET COLOR BACKGRND 8\n", 7, 0},
      {"SET COLOR FOREGRND 15\nSET COLOR BACKGRND 7\n", 15, 7},  // the top values
      {"s c f 0\ns c b 5\n", 0, 5},
      {"SET COLOR FOREGRND 2\nSET COLOR FOREGRND 5\n", 5, 0},
      {"Se Col Back 4x\n", 7, 4},
      {"SET COLOR HIGHLITE 0 7\n", 7, 0, 0x70},
      {"s c f 15\ns c b 2\ns c h 14 4\n", 15, 2, 0x4E},
      {"s c h 14 4\ns c h 0 3\n", 7, 0, 0x30},         // the later one
      {"s c h 0 3\ns c h 16 3\n", 7, 0, 0x30},         // out of range changes nothing
      {"s c h 0 3\nSET COLOR HIGH 14\n", 7, 0, 0x30},  // nor does a number missing
  };
  for (const auto& c : cases) {
    load(std::string(c.text) + "1 A a\n");
    EXPECT_EQ(c.fg, menu_.foreground) << c.text;
    EXPECT_EQ(c.bg, menu_.background) << c.text;
    EXPECT_EQ(c.bar, menu_.highlight) << c.text;
  }
}

// A bar's directive whose numbers are wrong is skipped, as every such line was before the
// directive was known: it never becomes a Quit item labelled COLOR.
TEST_F(MenuFile, AMalformedBarDirectiveIsNoItem) {
  menu_item* first =
      load("SET COLOR HIGH 14\nSET COLOR H 3\nSET COLOR HIGHLITE abc\ns c h 1 x\n1 A a\n");
  EXPECT_EQ(1, menu_.item_count);
  EXPECT_EQ("A", ring_labels(first));
  EXPECT_EQ(-1, menu_.highlight);
}

TEST_F(MenuFile, LongLinesComeInPieces) {
  // 132 characters exactly: read whole; its line feed comes back as an empty line.
  std::string l132 = "1 L " + std::string(128, 'c');
  menu_item* first = load(l132 + "\n2 B b\n");
  EXPECT_EQ(2, menu_.item_count);
  EXPECT_EQ(std::string(128, 'c'), first->command);

  // 140 characters: the first 132, then the remaining 8 as a line of their own.
  std::string l140 = "1 L " + std::string(128, 'c') + "9 Rest r";
  first = load(l140 + "\n");
  EXPECT_EQ("L|Rest", ring_labels(first));
  // The tail is classified afresh, with no memory of the line it came from, so its leading 9 is
  // taken as an id.
  EXPECT_EQ(9, first->next->id);
}

TEST_F(MenuFile, TheObserverHearsEveryPieceWithItsLine) {
  struct heard {
    int number, length, kind;
    std::string text, words;
  };
  std::vector<heard> notes;
  auto on_note = [](const menu_line_note& n, void* context) {
    std::string words;
    for (int i = 0; i < n.word_count; ++i) {
      words += (i ? "|" : "") + std::string(n.words[i]);
      // Each word sits in the split copy where it stood in the text.
      EXPECT_EQ(0, std::strncmp(n.text + (n.words[i] - n.split), n.words[i], 1)) << n.text;
    }
    static_cast<std::vector<heard>*>(context)->push_back(
        {n.number, n.length, n.line->kind, n.text, words});
    if (n.line->kind == line_item) {
      EXPECT_STREQ(n.line->label.c_str(), n.item->label);
    }
  };
  test_dos.files["/m"] =
      "  1 \"A b\" a  \r\n\nlonely\n2 L " + std::string(130, 'c') + "\ns c f 2\n";
  ASSERT_EQ(menu_loaded, menu_file_load("/m", &menu_, on_note, &notes));
  const std::vector<heard> want = {
      {1, 14, line_item, "1 \"A b\" a", "1|A b|a"},
      {2, 1, line_blank, "", ""},
      {3, 7, line_one_word, "lonely", "lonely"},
      {4, 132, line_item, "2 L " + std::string(128, 'c'), "2|L|" + std::string(128, 'c')},
      {4, 3, line_one_word, "cc", "cc"},
      {5, 8, line_directive, "s c f 2", "s|c|f|2"},
      {6, 0, line_blank, "", ""},
  };
  ASSERT_EQ(want.size(), notes.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].number, notes[i].number) << i;
    EXPECT_EQ(want[i].length, notes[i].length) << i;
    EXPECT_EQ(want[i].kind, notes[i].kind) << i;
    EXPECT_EQ(want[i].text, notes[i].text) << i;
    EXPECT_EQ(want[i].words, notes[i].words) << i;
  }
  EXPECT_EQ(2, menu_.foreground);
}

TEST_F(MenuFile, MenusWithoutItemsHaveNoCommands) {
  for (const char* text : {"", "\n\n   \n", "one\ntwo\n",
                           "\x1A"
                           "1 A a\n",
                           "40000 A a\n", "SET COLOR FOREGRND 3\n"}) {
    menu_file menu;
    // A value no directive can set, so finding 7 afterwards proves the failed load wrote the
    // field.
    menu.foreground = 99;
    EXPECT_EQ(menu_no_commands, load_menu_text(text, &menu)) << text;
    EXPECT_EQ(nullptr, menu.first) << text;
    EXPECT_EQ(0, menu.item_count) << text;
    EXPECT_EQ(7, menu.foreground) << text << ": a failed load leaves the record empty";
  }
}

TEST_F(MenuFile, Utf8Labels) {
  menu_item* first = load(
      "1 \"Caf\xC3\xA9 \xE2\x95\x90 ok\" c\n"  // UTF-8: kept as written
      "2 \"\xE2\x82\xAC euro\" c\n"
      "3 \"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\" c\n"  // 24 characters, 48 bytes
      "4 \"\x82t\xE9\" \xC3\xA9\n"              // not UTF-8: kept; commands never
      "5 \"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
      "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC\xC3\xA9\" c\n"  // 23 characters
      "6 \"\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD"
      "\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\" c\n");  // 24 columns
  const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC";
  const std::string zhongwen = "\xE4\xB8\xAD\xE6\x96\x87";
  auto times = [](int n, const std::string& s) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
  };
  menu_item* item = first;
  EXPECT_STREQ("Caf\xC3\xA9 \xE2\x95\x90 ok", item->label);
  EXPECT_EQ(euro + " euro", (item = item->next)->label);
  EXPECT_EQ(times(22, e_acute), (item = item->next)->label) << "22 columns, 44 bytes";
  EXPECT_STREQ("\x82t\xE9", (item = item->next)->label);
  EXPECT_STREQ("\xC3\xA9", item->command);
  EXPECT_EQ(times(10, euro) + times(11, e_acute) + euro, (item = item->next)->label);
  EXPECT_EQ(times(5, zhongwen) + "\xE4\xB8\xAD", (item = item->next)->label) << "11 wide ones";
}

// The POSIX services with real files: PATH and directories.
class MenuFilePosix : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the chosen name over the X's.
    char tmpl[] = "/tmp/vzmenuXXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* d : {"/a", "/b", "/c"}) std::filesystem::create_directory(root_ + d);
    // Copied into a string at once, as a later setenv may invalidate the pointer getenv returns.
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(root_);
  }
  void write(const std::string& rel, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test looks for it.
    std::ofstream(root_ + rel) << text;
  }
  std::string root_, old_path_;
};

TEST_F(MenuFilePosix, FoundInTheSecondPathDirectory) {
  write("/b/m.asc", "1 B b\n");
  write("/c/m.asc", "1 C c\n");
  // Two empty entries, a directory without the file and one with a trailing slash come first. The
  // slash must not be doubled in the result, and /b must win over /c.
  setenv("PATH", ("::" + root_ + "/a:" + root_ + "/b/:" + root_ + "/c").c_str(), 1);
  std::string found;
  ASSERT_EQ(1, find_menu_file("m.asc", &found));
  EXPECT_EQ(root_ + "/b/m.asc", found);
  EXPECT_EQ(0, find_menu_file("nothing.asc", &found));
}

// A name with a directory in it is looked for under each PATH directory too, directory and all,
// when it is not where named.
TEST_F(MenuFilePosix, ANameWithADirectoryIsLookedForAlongPath) {
  std::filesystem::create_directory(root_ + "/b/kiosk");
  write("/b/kiosk/m.asc", "1 B b\n");
  setenv("PATH", (root_ + "/a:" + root_ + "/b").c_str(), 1);
  std::string found;
  ASSERT_EQ(1, find_menu_file("kiosk/m.asc", &found));
  EXPECT_EQ(root_ + "/b/kiosk/m.asc", found);
  menu_file menu;
  ASSERT_EQ(menu_loaded, menu_file_load("kiosk/m.asc", &menu));
  EXPECT_EQ("B", ring_labels(menu.first));
  // This menu is local, so the fixture does not release it.
  release_menu(menu.first);
  EXPECT_EQ(0, find_menu_file("other/m.asc", &found));
}

TEST_F(MenuFilePosix, LongPathAndLongCandidates) {
  // An entry longer than a path can be must be passed over without ending the search, as the file
  // lies in the entry after it.
  std::string path(10000, 'p');
  write("/a/m.asc", "1 A a\n");
  path += ":" + root_ + "/a";
  setenv("PATH", path.c_str(), 1);
  std::string found;
  EXPECT_EQ(1, find_menu_file("m.asc", &found));
  EXPECT_EQ(0, find_menu_file(std::string(5000, 'n').c_str(), &found));
}

TEST_F(MenuFilePosix, ADirectoryNamedLikeTheMenuReadsAsEmpty) {
  std::filesystem::create_directory(root_ + "/a/vurudoza.asc");
  std::string name = root_ + "/a/vurudoza.asc";
  std::string found;
  EXPECT_EQ(1, find_menu_file(name.c_str(), &found));
  menu_file menu;
  // The directory is found and opened, but its first read fails, which counts as an empty file.
  EXPECT_EQ(menu_no_commands, menu_file_load(name.c_str(), &menu));
}

TEST_F(MenuFilePosix, MissingMenuIsNotFound) {
  setenv("PATH", (root_ + "/a").c_str(), 1);
  menu_file menu;
  EXPECT_EQ(menu_not_found, menu_file_load("absent.asc", &menu));
  EXPECT_STREQ("can't find ", menu_load_error(menu_not_found)) << "the shell adds the name";
}
