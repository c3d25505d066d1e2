// A fixed-size text field: what it keeps of a longer text, and that nothing runs past it.
#include "platform/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two fields side by side, as in a record: the first can never reach the second.
struct two_fields {
  fixed_text<4> first;
  fixed_text<4> second;
};

}  // namespace

TEST(FixedText, KeepsAtMostItsCapacityAndItsTerminator) {
  static const struct {
    std::string text;
    const char* kept;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"abcd", "abcd"},
      {"abcdefgh", "abcd"},
      {std::string("ab\0cd", 5), "ab"},  // a text ends at its first 0 byte
  };
  for (const auto& c : cases) {
    two_fields f;
    f.second.assign("zz");
    size_t kept = f.first.assign(c.text);
    EXPECT_STREQ(c.kept, f.first.c_str()) << c.text;
    EXPECT_EQ(std::string(c.kept).size(), kept) << c.text;
    EXPECT_EQ(kept, f.first.size()) << c.text;
    EXPECT_EQ(kept, f.first.view().size()) << c.text;
    EXPECT_STREQ("zz", f.second.c_str()) << "the field beside it is untouched: " << c.text;
  }
}

TEST(FixedText, ALaterShorterTextReplacesTheWholeOfAnEarlierOne) {
  fixed_text<8> f;
  f.assign("longer text");
  f.assign("ab");
  EXPECT_STREQ("ab", f.c_str());
  EXPECT_EQ(2u, f.size());
  EXPECT_FALSE(f.empty());
  f.assign("");
  EXPECT_TRUE(f.empty());
}
