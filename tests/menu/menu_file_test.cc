// The menu file reader: lines, items, colour directives, and the fatal ends of a bad file.
#include "menu/menu_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "menu_text.h"
#include "process_run.h"
#include "shell/shell_state.h"
#include "test_dos.h"

namespace {

class MenuFile : public testing::Test {
 protected:
  void SetUp() override { start_clean_shell(); }
  void TearDown() override {
    release_menu(first_);
    test_dos_stop();
    shell_state_reset();
  }
  menu_item* load(const std::string& text) { return first_ = load_menu_text(text); }
  menu_item* first_ = nullptr;
};

std::string item_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + " L" + std::to_string(i) + " prog\n";
  return text;
}

}  // namespace

TEST_F(MenuFile, ItemsFormARingInFileOrder) {
  menu_item* first = load("1 Edit edit\n  \n2 \"Spread sheet\" \" calc -x \" ignored\n3 Quit\n");
  ASSERT_EQ(3, shell.item_count);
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
  menu_item* first = load(item_lines(20) + "SET COLOR FOREGRND 14\n");
  EXPECT_EQ(15, shell.item_count);
  EXPECT_STREQ("L15", first->prev->label);
  EXPECT_EQ(7, shell.foreground);
}

TEST_F(MenuFile, LabelsCutAtTwentyTwo) {
  menu_item* first = load("1 \"" + std::string(30, 'x') + "\" p\n");
  EXPECT_EQ(std::string(22, 'x'), first->label);
}

TEST_F(MenuFile, LinesAndSkips) {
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
  };
  for (const auto& c : cases) {
    start_clean_shell();
    menu_item* first = load_menu_text(c.text);
    EXPECT_EQ(c.labels, ring_labels(first)) << c.name;
    std::string ids;
    menu_item* item = first;
    do {
      ids += (ids.empty() ? "" : ",") + std::to_string(item->id);
      item = item->next;
    } while (item != first);
    EXPECT_EQ(c.ids, ids) << c.name;
    EXPECT_EQ(7, shell.foreground) << c.name;
    release_menu(first);
  }
}

TEST_F(MenuFile, ColourDirectives) {
  static const struct {
    const char* text;
    int fg, bg;
  } cases[] = {
      {"SET COLOR FOREGRND 14\nSET COLOR BACKGRND 1\n", 14, 1},
      {"s c f 3\n", 3, 0},
      {"set colour b 2\n", 7, 0},  // "colour" is not a prefix of COLOR: an item line
      {"SET COLOR FOREGRND 16\nSET COLOR BACKGRND 8\n", 7, 0},
      {"SET COLOR FOREGRND 2\nSET COLOR FOREGRND 5\n", 5, 0},
      {"Se Col Back 4x\n", 7, 4},
  };
  for (const auto& c : cases) {
    start_clean_shell();
    release_menu(load_menu_text(std::string(c.text) + "1 A a\n"));
    EXPECT_EQ(c.fg, shell.foreground) << c.text;
    EXPECT_EQ(c.bg, shell.background) << c.text;
  }
}

TEST_F(MenuFile, LongLinesComeInPieces) {
  // 132 characters exactly: read whole; its line feed comes back as an empty line.
  std::string l132 = "1 L " + std::string(128, 'c');
  menu_item* first = load(l132 + "\n2 B b\n");
  EXPECT_EQ(2, shell.item_count);
  EXPECT_EQ(std::string(128, 'c'), first->command);
  release_menu(first);
  first_ = nullptr;

  // 140 characters: the first 132, then the remaining 8 as a line of their own.
  start_clean_shell();
  std::string l140 = "1 L " + std::string(128, 'c') + "9 Rest r";
  first = load(l140 + "\n");
  EXPECT_EQ("L|Rest", ring_labels(first));
  EXPECT_EQ(9, first->next->id);
}

TEST_F(MenuFile, LineReaderResults) {
  // Lines straddling the 512-byte read buffer come through whole.
  std::string text = std::string(600, 'a') + "\r\nb";
  test_dos.files["/m"] = text;
  int h = dos_open("/m", 0);
  shell.read_buffer = static_cast<unsigned char*>(std::malloc(read_buffer_size));
  char line[menu_line_limit + 1];
  std::string all;
  int last = 0, calls = 0;
  while ((last = next_menu_line(line, menu_line_limit, h)) != 0) {
    all += line;
    ++calls;
    if (calls == 1) {
      EXPECT_EQ('a', last) << "limit ran out";
    }
  }
  EXPECT_EQ(std::string(600, 'a') + "\nb", all);
  EXPECT_EQ(0, next_menu_line(line, menu_line_limit, h)) << "stays at the end";
  dos_close(h);
}

TEST_F(MenuFile, EmptyMenusAreFatal) {
  for (const char* text : {"", "\n\n   \n", "one\ntwo\n",
                           "\x1A"
                           "1 A a\n",
                           "40000 A a\n"}) {
    start_clean_shell();
    process_result r = run_in_child([&] { load_menu_text(text); });
    EXPECT_EQ(1, r.status) << text;
    EXPECT_EQ("no commands defined\n", r.err) << text;
    EXPECT_EQ("", r.out) << text;
  }
}

TEST_F(MenuFile, Utf8Labels) {
  menu_item* first = load(
      "1 \"Caf\xC3\xA9 \xE2\x95\x90 ok\" c\n"  // é and ═ exist: converted
      "2 \"\xE2\x82\xAC euro\" c\n"            // € does not: kept as bytes
      "3 \"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\" c\n"  // 24 characters, 48 bytes
      "4 \"\x82t\xE9\" \xC3\xA9\n");            // not UTF-8: kept; commands never
  EXPECT_STREQ("Caf\x82 \xCD ok", first->label);
  EXPECT_STREQ("\xE2\x82\xAC euro", first->next->label);
  EXPECT_EQ(std::string(22, '\x82'), first->next->next->label);
  EXPECT_STREQ("\x82t\xE9", first->prev->label);
  EXPECT_STREQ("\xC3\xA9", first->prev->command);
}

// The POSIX services with real files: PATH and directories.
class MenuFilePosix : public testing::Test {
 protected:
  void SetUp() override {
    shell_state_reset();
    char tmpl[] = "/tmp/vzmenuXXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* d : {"/a", "/b", "/c"}) std::filesystem::create_directory(root_ + d);
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(root_);
    shell_state_reset();
  }
  void write(const std::string& rel, const std::string& text) {
    std::ofstream(root_ + rel) << text;
  }
  std::string root_, old_path_;
};

TEST_F(MenuFilePosix, FoundInTheSecondPathDirectory) {
  write("/b/m.asc", "1 B b\n");
  write("/c/m.asc", "1 C c\n");
  setenv("PATH", ("::" + root_ + "/a:" + root_ + "/b/:" + root_ + "/c").c_str(), 1);
  std::string found;
  ASSERT_EQ(1, find_menu_file("m.asc", &found));
  EXPECT_EQ(root_ + "/b/m.asc", found);
  EXPECT_EQ(0, find_menu_file("nothing.asc", &found));
}

TEST_F(MenuFilePosix, LongPathAndLongCandidates) {
  std::string path(10000, 'p');
  write("/a/m.asc", "1 A a\n");
  path += ":" + root_ + "/a";
  setenv("PATH", path.c_str(), 1);
  std::string found;
  EXPECT_EQ(1, find_menu_file("m.asc", &found));
  EXPECT_EQ(0, find_menu_file(std::string(5000, 'n').c_str(), &found));
}

TEST_F(MenuFilePosix, NextPathEntry) {
  std::string list = "a::b:", out;
  std::string got;
  while (next_path_entry(&list, &out)) got += "[" + out + "]";
  EXPECT_EQ("[a][][b]", got);
}

TEST_F(MenuFilePosix, ADirectoryNamedLikeTheMenuReadsAsEmpty) {
  std::filesystem::create_directory(root_ + "/a/vurudoza.asc");
  std::string name = root_ + "/a/vurudoza.asc";
  std::string found;
  EXPECT_EQ(1, find_menu_file(name.c_str(), &found));
  shell.read_buffer = static_cast<unsigned char*>(std::malloc(read_buffer_size));
  process_result r = run_in_child([&] { load_menu(name.c_str()); });
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("no commands defined\n", r.err);
  EXPECT_EQ("", r.out);
}

TEST_F(MenuFilePosix, MissingMenuIsFatal) {
  setenv("PATH", (root_ + "/a").c_str(), 1);
  process_result r = run_in_child([&] { load_menu("absent.asc"); });
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("can't find absent.asc", r.err);
  EXPECT_EQ("", r.out);
}
