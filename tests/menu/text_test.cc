// Words, numbers and matching: each helper against a table of cases.
#include "menu/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FoldUpper, OnlyLowerCaseLettersChange) {
  EXPECT_EQ('A', fold_upper('a'));
  EXPECT_EQ('Z', fold_upper('z'));
  EXPECT_EQ('A', fold_upper('A'));
  EXPECT_EQ('`', fold_upper('`'));
  EXPECT_EQ('{', fold_upper('{'));
  EXPECT_EQ(0xE1, fold_upper(0xE1));  // bytes past ASCII belong to no class
}

TEST(PrefixMatch, EitherStringMayBeThePrefix) {
  static const struct {
    const char *a, *b;
    int want;
  } cases[] = {
      {"set", "SET", 1},      {"SE", "SET", 1},        {"SETTING", "SET", 1},
      {"", "COLOR", 1},       {"Col", "COLOR", 1},     {"FOREGROUND", "FOREGRND", 0},
      {"f", "FOREGRND", 1},   {"BACK", "FOREGRND", 0}, {"x", "", 1},
      {"COLOUR", "COLOR", 0}, {"\xE1", "\xC1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, prefix_match(c.a, c.b)) << c.a << " vs " << c.b;
}

TEST(TrimBlanks, CutsBothEndsInPlace) {
  static const struct {
    const char* in;
    const char* out;
    int len;
  } cases[] = {
      {"", "", 0},
      {"   ", "", 0},
      {"\tx\n", "x", 1},
      {"  a b  ", "a b", 3},
      {"\v\f\r word\r\n", "word", 4},
      {"x", "x", 1},
      {" ", "", 0},
      {"\xFF ", "\xFF", 1},  // 0xFF is no blank
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(c.len, trim_blanks(s.data())) << '"' << c.in << '"';
    EXPECT_STREQ(c.out, s.c_str()) << '"' << c.in << '"';
  }
}

namespace {

std::vector<std::string> split(std::string text, int max, int* count) {
  std::vector<char*> words(static_cast<size_t>(max), reinterpret_cast<char*>(1));
  text.push_back(0);
  text.push_back('!');  // a byte past the terminator that must never be taken
  *count = split_words(text.data(), words.data(), max);
  std::vector<std::string> out;
  for (int i = 0; i < max; ++i) {
    if (i < *count)
      out.emplace_back(words[static_cast<size_t>(i)]);
    else
      EXPECT_EQ(nullptr, words[static_cast<size_t>(i)]) << "unused entry " << i;
  }
  return out;
}

}  // namespace

TEST(SplitWords, QuotesAndLimits) {
  using words = std::vector<std::string>;
  static const struct {
    const char* in;
    int max;
    words want;
  } cases[] = {
      {"1 \"Word processor\" \"edit -x\"", 4, {"1", "Word processor", "edit -x"}},
      {"SET COLOR FOREGRND 14 more", 4, {"SET", "COLOR", "FOREGRND", "14 more"}},
      {"", 4, {}},
      {" \t\n ", 4, {}},
      {"a \"\" b", 4, {"a", "\" b"}},        // an empty pair does not give an empty word
      {"a \"\"b\"c", 4, {"a", "\"b", "c"}},  // ...it runs to the next quote
      {"a \"open to the end", 4, {"a", "open to the end"}},
      {"a \"", 4, {"a", ""}},              // an opening quote at the end: empty last word
      {"ab\"cd ef", 4, {"ab\"cd", "ef"}},  // a quote inside a word is ordinary
      {"\"x\"y", 4, {"x", "y"}},           // a word right after a closing quote
      {"one two three", 2, {"one", "two three"}},
      {"a \"b c\" d", 2, {"a", "b c\" d"}},  // the last allowed word keeps its closing quote
      {"\"\"", 4, {"\""}},
  };
  for (const auto& c : cases) {
    int count = 0;
    words got = split(c.in, c.max, &count);
    EXPECT_EQ(static_cast<int>(c.want.size()), count) << c.in;
    EXPECT_EQ(c.want, got) << c.in;
  }
}

TEST(ReadDecimal, SixteenBitsWithWrap) {
  static const struct {
    const char* in;
    int want;
  } cases[] = {
      {"7x", 7},
      {"abc", 0},
      {"", 0},
      {"65536", 0},
      {"40000", 40000 - 65536},
      {" \t14", 14},
      {"+14", 14},
      {"-3", -3},
      {"\n5", 0},
      {"- 5", 0},
      {"32767", 32767},
      {"32768", -32768},
      {"-32768", -32768},
      {"255", 255},
      {"++1", 0},
      {"65537", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, read_decimal(c.in)) << '"' << c.in << '"';
}
