// The UTF-8 label rule: character by character into code page 437, "?" for what it lacks, and
// anything that is not UTF-8 kept byte for byte.
#include "menu/label_utf8.h"

#include <gtest/gtest.h>

#include <string>

// Runs a table of labels through convert_label_utf8, which rewrites a NUL-ended buffer in place
// and returns the new length. A label never grows, since a character of one to four bytes becomes
// a single byte. One malformed sequence keeps the whole label, so the good \xC3\xA9 in front of a
// stray \xFF stays unconverted too.
TEST(LabelUtf8, ConvertsEachCharacterOrKeepsTheBytes) {
  static const struct {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"plain ASCII", "Word processor", "Word processor"},
      {"all mappable", "Caf\xC3\xA9 \xE2\x95\x90 na\xC3\xAFve \xC2\xBD",
       "Caf\x82 \xCD na\x8Bve \xAB"},
      {"one unmappable among mappable",
       "Cr\xC3\xA8me \xE2\x80\x94 br\xC3\xBBl\xC3\xA9"
       "e",
       "Cr\x8Ame ? br\x96l\x82"
       "e"},
      {"euro alone", "\xE2\x82\xAC 5", "? 5"},
      {"four-byte character", "go \xF0\x9F\x98\x80!", "go ?!"},
      {"wide character", "\xE6\x97\xA5\xE6\x9C\xAC", "??"},
      {"PC glyphs of control bytes", "\xE2\x98\xBA\xE2\x86\x91", "\x01\x18"},
      {"control bytes themselves stay as they are", "\x01go\x1b\x7f\xC3\xA9", "\x01go\x1b\x7f\x82"},
      {"no-break space",
       "a\xC2\xA0"
       "b",
       "a\xFF"
       "b"},
      {"invalid: code page 437 bytes", "\x82t\xE9", "\x82t\xE9"},
      {"invalid: good characters, then a stray byte", "\xC3\xA9\xE2\x82\xAC\xFF",
       "\xC3\xA9\xE2\x82\xAC\xFF"},
      {"invalid: cut short at the end", "ab\xC3", "ab\xC3"},
      {"invalid: overlong slash", "a\xC0\xAF", "a\xC0\xAF"},
      {"invalid: surrogate", "\xED\xA0\x80x", "\xED\xA0\x80x"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    std::string label = c.in;
    int n = convert_label_utf8(label.data());
    // Taken through c_str() to stop at the NUL the conversion leaves; label keeps its old size,
    // with leftover bytes behind that NUL.
    std::string got(label.c_str());
    EXPECT_EQ(std::string(c.out), got) << c.name;
    // The count is the length after conversion: 2 for the six bytes of the two wide characters.
    EXPECT_EQ(static_cast<int>(got.size()), n) << c.name;
  }
}
