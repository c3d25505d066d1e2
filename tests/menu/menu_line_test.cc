// Classifying a menu line from its words: each kind, the id, the label and command it gives.
#include "menu/menu_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/text.h"

namespace {

// Splits text as the loader does and classifies it.
menu_line classify(std::string text) {
  // Four is enough for a directive and its value. The last word takes the rest of the line, so in
  // "s c h 15 6" it is "15 6" and holds both numbers.
  char* words[4];
  // Splitting works inside the buffer and the words point into it, so text is taken by value and
  // must outlive the classification.
  int count = split_words(text.data(), words, 4);
  return classify_menu_line(count, words);
}

}  // namespace

TEST(MenuLine, KindsIdsLabelsAndCommands) {
  static const struct {
    const char* text;
    int kind, id;
    const char* label;
    const char* command;
  } cases[] = {
      {"", line_blank, 0, "", ""},
      {"lonely", line_one_word, 0, "", ""},
      {"\"two words\"", line_one_word, 0, "", ""},
      {"1 Edit", line_item, 1, "Edit", ""},
      {"7 \"Spread sheet\" \" calc -x \" ignored", line_item, 7, "Spread sheet", "calc -x"},
      {"255 Top t", line_item, 255, "Top", "t"},
      {"256 Big b", line_bad_id, 256, "", ""},
      {"-1 Low l", line_bad_id, -1, "", ""},
      {"40000 Neg n", line_bad_id, -25536, "", ""},
      {"65536 Wrap w", line_item, 0, "Wrap", "w"},
      {"# comment line", line_comment, 0, "", ""},
      {"#1 \"Old entry\" old", line_comment, 0, "", ""},
      {"#", line_comment, 0, "", ""},
      {"1 #hash #label", line_item, 1, "#hash", "#label"},
      {"SET COLOR # 3", line_directive, 0, "", ""},
      {"SET COLOR FOREGRND", line_item, 0, "COLOR", "FOREGRND"},
      {"1 \""
       "0123456789012345678901234"
       "\" p",
       line_item, 1, "0123456789012345678901", "p"},
      {"1 \"Caf\xC3\xA9\" c", line_item, 1, "Caf\xC3\xA9", "c"},
      {"1 \"  \" \"   \"", line_item, 1, "  ", ""},
      // A label longer than its field, with no command: the rest of it is dropped, and it
      // never becomes the command.
      {"100 \"Thirty characters long p100 dangerous\"", line_item, 100, "Thirty characters long",
       ""},
      {"5 \"Thirty characters long p5 arg\"", line_item, 5, "Thirty characters long", ""},
  };
  for (const auto& c : cases) {
    menu_line line = classify(c.text);
    EXPECT_EQ(c.kind, line.kind) << c.text;
    EXPECT_EQ(c.id, line.id) << c.text;
    EXPECT_STREQ(c.label, line.label.c_str()) << c.text;
    EXPECT_STREQ(c.command, line.command.c_str()) << c.text;
  }
  EXPECT_EQ(25, classify("1 \"0123456789012345678901234\" p").label_length) << "before the cut";
  EXPECT_EQ(4, classify("1 \"Caf\xC3\xA9\" c").label_length) << "columns, not bytes";
}

// Words longer than a line piece, as a caller other than the loader may hand in: the label keeps
// its field's 22 characters, the command a line piece's 132, and neither reaches the other.
TEST(MenuLine, WordsLongerThanTheirFieldsAreCutAtTheirFields) {
  std::string id = "1";
  std::string label(200, 'L');
  std::string command(200, 'c');
  for (bool with_command : {false, true}) {
    char* words[] = {id.data(), label.data(), command.data(), nullptr};
    menu_line line = classify_menu_line(with_command ? 3 : 2, words);
    EXPECT_EQ(line_item, line.kind);
    EXPECT_EQ(std::string(menu_label_limit, 'L'), line.label.c_str());
    EXPECT_EQ(with_command ? std::string(menu_line_limit, 'c') : "", line.command.c_str());
  }
}

TEST(MenuLine, ColourDirectivesAndTheirRanges) {
  // Words match as far as the shorter one goes, ignoring case, so "b" is enough for BACKGRND,
  // while FOREGROUND parts from FOREGRND at its seventh letter and is unknown.
  static const struct {
    const char* text;
    int directive, value;
    bool sets;
  } cases[] = {
      {"SET COLOR FOREGRND 0", directive_foreground, 0, true},
      {"SET COLOR FOREGRND 15", directive_foreground, 15, true},
      {"SET COLOR FOREGRND 16", directive_foreground, 16, false},
      {"SET COLOR BACKGRND 7", directive_background, 7, true},
      {"SET COLOR BACKGRND 8", directive_background, 8, false},
      {"s c b 65535", directive_background, -1, false},
      {"Se Col Back 4x", directive_background, 4, true},
      {"SET COLOR BORDER 3", directive_unknown, 0, false},
      {"SET COLOR FOREGROUND 3", directive_unknown, 0, false},
      {"SET COLOR HIGHLIGHT 0 7", directive_unknown, 0, false},  // it is spelt HIGHLITE
  };
  for (const auto& c : cases) {
    menu_line line = classify(c.text);
    EXPECT_EQ(line_directive, line.kind) << c.text;
    EXPECT_EQ(c.directive, line.directive) << c.text;
    // The number is kept even when it is out of range, and only sets_colour tells whether it
    // applies: 16 stays 16 with sets false. 65535 wraps to -1, below the range.
    EXPECT_EQ(c.value, line.value) << c.text;
    EXPECT_EQ(c.sets, line.sets_colour) << c.text;
  }
}

// The bar's colours: text 0-15 and background 0-7, the words shortened as the others are (and
// s c f, s c b still the text and the background). Both numbers must begin with a digit, else
// the line is skipped as malformed, as every line of this directive was before it was known: it
// never becomes an item (the text and background directives without their number still do).
TEST(MenuLine, TheBarsColourDirective) {
  static const struct {
    const char* text;
    int kind, directive, value, background;
    bool sets, malformed;
  } cases[] = {
      {"SET COLOR HIGHLITE 0 7", line_directive, directive_highlight, 0, 7, true, false},
      {"s c h 15 6", line_directive, directive_highlight, 15, 6, true, false},
      {"set color high 14\t1 and more", line_directive, directive_highlight, 14, 1, true, false},
      {"s c h 16 1", line_directive, directive_highlight, 16, 1, false, false},
      {"s c h 0 8", line_directive, directive_highlight, 0, 8, false, false},
      {"s c h 1x 2", line_directive, directive_highlight, 1, 2, true, false},
      {"s c f 14", line_directive, directive_foreground, 14, 0, true, false},
      {"s c b 1", line_directive, directive_background, 1, 0, true, false},
      {"SET COLOR HIGH 14", line_directive, directive_highlight, 14, 0, false, true},
      {"SET COLOR H 3", line_directive, directive_highlight, 3, 0, false, true},
      {"SET COLOR HIGHLITE abc", line_directive, directive_highlight, 0, 0, false, true},
      {"s c h 0 x", line_directive, directive_highlight, 0, 0, false, true},
      {"s c h x 7", line_directive, directive_highlight, 0, 0, false, true},
      {"s c h 0 -7", line_directive, directive_highlight, 0, 0, false, true},
      {"s c h -1 7", line_directive, directive_highlight, 0, 0, false, true},
      {"SET COLOR HIGHLITE", line_item, directive_none, 0, 0, false, false},  // three words
      {"s c f x", line_item, directive_none, 0, 0, false, false},
      {"s c b -1", line_item, directive_none, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    menu_line line = classify(c.text);
    EXPECT_EQ(c.kind, line.kind);
    EXPECT_EQ(c.directive, line.directive);
    if (c.kind != line_directive) continue;
    EXPECT_EQ(c.value, line.value);
    EXPECT_EQ(c.background, line.bar_background);
    EXPECT_EQ(c.sets, line.sets_colour);
    EXPECT_EQ(c.malformed, line.malformed);
  }
}
