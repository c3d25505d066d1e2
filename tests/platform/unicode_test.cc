// Unicode's widths, clusters and folding, held against what a terminal emulator (libvterm)
// makes of the same characters.
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "pty_harness.h"

namespace {

struct range {
  const char* name;
  uint32_t first, last;
};

// The ranges users meet in labels.
constexpr range ranges[] = {
    {"Latin-1 letters", 0x00C0, 0x00FF},
    {"Latin Extended-A and B", 0x0100, 0x024F},
    {"Greek", 0x0370, 0x03FF},
    {"Cyrillic", 0x0400, 0x04FF},
    {"Latin Extended Additional (Vietnamese)", 0x1E00, 0x1EFF},
    {"CJK ideographs", 0x4E00, 0x9FFF},
    {"Hiragana and Katakana", 0x3041, 0x30FF},
    {"Hangul syllables", 0xAC00, 0xD7A3},
    {"fullwidth forms", 0xFF01, 0xFF60},
    {"emoji", 0x1F300, 0x1F64F},
};

// The columns the emulator moves its cursor by for cp after a letter (so a mark has something
// to join).
int emulator_width(uint32_t cp) {
  pty_session s;
  pty_screen_only(&s, 2, 20);
  char buf[4];
  std::string bytes = "a" + std::string(buf, static_cast<size_t>(utf8_encode(cp, buf)));
  pty_feed(&s, bytes);
  int row = 0, col = 0;
  pty_cursor(&s, &row, &col);
  return col - 1;
}

// Where the emulator's tables are older than Unicode's: marks it does not know as marks. A
// label's cluster is followed by a cursor move, so they cannot push what follows.
constexpr uint32_t emulator_older[] = {0x0487, 0x3099, 0x309A};

bool known_older(uint32_t cp) {
  for (uint32_t o : emulator_older)
    if (o == cp) return true;
  return false;
}

}  // namespace

// Every assigned character of each range takes as many columns here as on the emulator, but
// for the few marks its tables are too old for; the combining marks join the letter before
// them.
TEST(Unicode, WidthsAgreeWithTheTerminalEmulator) {
  for (const range& r : ranges) {
    int checked = 0;
    std::vector<std::string> differ;
    for (uint32_t cp = r.first; cp <= r.last; ++cp) {
      int w = unicode_width(cp);
      if (w < 0) continue;  // not assigned, or not to be sent
      ++checked;
      int seen = emulator_width(cp);
      if (seen != w && !known_older(cp)) {
        char text[48];
        std::snprintf(text, sizeof text, "U+%04X: %d here, %d there", cp, w, seen);
        differ.push_back(text);
      }
    }
    EXPECT_GT(checked, 0) << r.name;
    EXPECT_EQ(std::vector<std::string>{}, differ) << r.name;
  }
}

TEST(Unicode, CombiningMarksJoinTheirLetter) {
  for (uint32_t cp = 0x0300; cp <= 0x036F; ++cp) {
    EXPECT_EQ(0, unicode_width(cp)) << std::hex << cp;
    EXPECT_EQ(0, emulator_width(cp)) << std::hex << cp;
  }
}

// Clusters as a reader sees them: a letter with its marks (composed), an emoji sequence, a
// Hangul syllable of jamo; what must not reach a terminal is one column of '?'.
TEST(Unicode, ClustersAndWhatShowsAsAQuestionMark) {
  static const struct {
    const char* name;
    const char* in;
    size_t bytes;
    int width;
    bool shown;
    std::vector<uint32_t> points;
  } cases[] = {
      {"ASCII letter", "ab", 1, 1, true, {'a'}},
      {"composed with its mark", "e\xCC\x81x", 3, 1, true, {0xE9}},
      {"two marks, the first composes", "a\xCC\x88\xCC\xA3", 5, 1, true, {0xE4, 0x323}},
      {"wide", "\xE4\xB8\xAD\xE6\x96\x87", 3, 2, true, {0x4E2D}},
      {"emoji with a skin tone",
       "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
       8,
       2,
       true,
       {0x1F44D, 0x1F3FD}},
      {"family by joiners",
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
       11,
       2,
       true,
       {0x1F468, 0x200D, 0x1F469}},
      {"Hangul jamo", "\xE1\x84\x80\xE1\x85\xA1", 6, 2, true, {0xAC00}},
      {"C0 control", "\x01x", 1, 1, false, {'?'}},
      {"C1 control (8-bit CSI)", "\xC2\x9Bx", 2, 1, false, {'?'}},
      {"right-to-left override", "\xE2\x80\xAEx", 3, 1, false, {'?'}},
      {"first strong isolate", "\xE2\x81\xA8x", 3, 1, false, {'?'}},
      {"left-to-right mark", "\xE2\x80\x8Ex", 3, 1, false, {'?'}},
      {"a mark with no letter", "\xCC\x81x", 2, 1, false, {'?'}},
      {"not assigned", "\xCD\xB8", 2, 1, false, {'?'}},
      {"line separator", "\xE2\x80\xA8", 3, 1, false, {'?'}},
      {"soft hyphen, a format character", "\xC2\xADx", 2, 1, false, {'?'}},
      {"Arabic number sign, a format character before a digit",
       "\xD8\x80"
       "1",
       3,
       1,
       false,
       {'?'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text_cluster cl;
    EXPECT_EQ(c.bytes, next_cluster(c.in, std::strlen(c.in), &cl));
    EXPECT_EQ(c.width, cl.width);
    EXPECT_EQ(c.shown, cl.shown);
    EXPECT_EQ(c.points, std::vector<uint32_t>(cl.points, cl.points + cl.count));
  }
}

TEST(Unicode, CaseFoldingMeetsBothCases) {
  static const struct {
    uint32_t a, b;
  } same[] = {
      {'A', 'a'},
      {0x395, 0x3B5} /* Ε ε */,
      {0x3A3, 0x3C2} /* Σ ς */,
      {0x416, 0x436} /* Ж ж */,
      {0xC4, 0xE4} /* Ä ä */,
      {0x141, 0x142} /* Ł ł */,
      {0x4E2D, 0x4E2D} /* 中 */,
  };
  for (const auto& c : same) EXPECT_EQ(unicode_fold(c.a), unicode_fold(c.b)) << std::hex << c.a;
  EXPECT_NE(unicode_fold('a'), unicode_fold(0xE4)) << "an accent makes another letter";
}

// What must never be sent, one by one: every C0 and C1 control, DEL, the direction marks,
// embeddings, overrides and isolates.
TEST(Unicode, NothingThatSteersHasAWidth) {
  std::vector<uint32_t> steer = {0x7F, 0x200E, 0x200F, 0x061C, 0xAD, 0xFEFF};
  for (uint32_t cp = 0; cp < 0x20; ++cp) steer.push_back(cp);
  for (uint32_t cp = 0x80; cp < 0xA0; ++cp) steer.push_back(cp);
  for (uint32_t cp = 0x202A; cp <= 0x202E; ++cp) steer.push_back(cp);
  for (uint32_t cp = 0x2066; cp <= 0x2069; ++cp) steer.push_back(cp);
  for (uint32_t cp : steer) EXPECT_EQ(-1, unicode_width(cp)) << std::hex << cp;
}
