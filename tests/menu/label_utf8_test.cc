// Labels as the screen shows them: a UTF-8 label by Unicode's clusters and widths, cut at 22
// columns; any other label as code page 437 bytes, a byte a column.
#include "menu/label_utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(LabelUtf8, ColumnsAndTheCutAt22) {
  static const struct {
    const char* name;
    const char* in;
    int columns;      // shown whole
    const char* cut;  // after cut_label(22)
  } cases[] = {
      {"plain ASCII", "Word processor", 14, "Word processor"},
      {"Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", 8,
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
      {"CJK: two columns each", "\xE4\xB8\xAD\xE6\x96\x87", 4, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"a mark joins its letter",
       "e\xCC\x81"
       "cole",
       5,
       "e\xCC\x81"
       "cole"},
      {"emoji with emoji presentation", "\xF0\x9F\x8E\x89!", 3, "\xF0\x9F\x8E\x89!"},
      {"a wide character that would cross column 22 is left out",
       "123456789012345678901\xE4\xB8\xAD", 23, "123456789012345678901"},
      {"eleven wide characters fill 22 columns",
       "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4"
       "\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80x",
       23,
       "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4"
       "\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"},
      {"the 22nd column keeps its marks", "123456789012345678901a\xCC\x88\xCC\xA3z", 23,
       "123456789012345678901a\xCC\x88\xCC\xA3"},
      {"an override takes a column as ?",
       "\xE2\x80\xAE"
       "abc",
       4,
       "\xE2\x80\xAE"
       "abc"},
      {"code page 437: a byte a column", "\x82t\xE9", 3, "\x82t\xE9"},
      {"code page 437 cut at 22 bytes",
       "\x82"
       "12345678901234567890123456789",
       30,
       "\x82"
       "123456789012345678901"},
      {"empty", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.columns, label_columns(c.in));
    std::string label = c.in;
    int kept = cut_label(label.data(), 22);
    EXPECT_EQ(std::string(c.cut), std::string(label.c_str()));
    EXPECT_EQ(label_columns(label.c_str()), kept);
    EXPECT_LE(kept, 22);
  }
}

// The letter search finds a label by its first character as a reader sees it: composed with
// its marks, or a code page 437 byte's glyph; nothing for what shows as ?.
TEST(LabelUtf8, InitialIsTheFirstCharacterComposed) {
  static const struct {
    const char* in;
    uint32_t initial;
  } cases[] = {
      {"Games", 'G'},
      {"\xC3\x84rger", 0xC4},   // Ä precomposed
      {"A\xCC\x88rger", 0xC4},  // A and a combining diaeresis
      {"\xE4\xB8\xAD\xE6\x96\x87", 0x4E2D},
      {"\xD0\x96\xD1\x83\xD0\xBA", 0x416},  // Жук
      {"\x8E"
       "kel",
       0xC4},  // code page 437 Ä
      {"\xE2\x80\xAE"
       "abc",
       0},            // an override is no letter
      {"\x01go", 0},  // nor a control in a UTF-8 label
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.initial, label_initial(c.in)) << c.in;
}

TEST(LabelUtf8, UnshownCountsWhatShowsAsQuestionMarks) {
  uint32_t first = 0;
  EXPECT_EQ(3, label_unshown("a\xE2\x80\xAE"
                             "b\x01\xC2\x9B",
                             22, &first));
  EXPECT_EQ(0x202Eu, first);
  EXPECT_EQ(0, label_unshown("Caf\xC3\xA9 \xE4\xB8\xAD", 22, &first));
  EXPECT_EQ(0, label_unshown("\x82\x01", 22, &first)) << "code page 437 shows every byte";
  EXPECT_EQ(0, label_unshown("1234567890123456789012\x01", 22, &first)) << "past the cut";
}
