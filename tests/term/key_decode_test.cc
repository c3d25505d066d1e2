// Key decoding: byte sequences from real terminals to 16-bit PC key values.
#include "term/key_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/keys.h"

namespace {

struct decoded {
  int rc;
  int key;
  size_t used;
};

decoded decode(const std::string& in, bool timed_out = false, const key_table* t = nullptr) {
  decoded d = {-1, 0, 0};
  d.rc = decode_key(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &d.key, &d.used,
                    t, timed_out);
  return d;
}

// Every key in a string, as read_key would deliver them when the bytes arrive in one read.
std::vector<int> all_keys(const std::string& in) {
  std::vector<int> keys;
  size_t at = 0;
  while (at < in.size()) {
    decoded d = decode(in.substr(at), true);
    EXPECT_GT(d.used, 0u) << in;
    if (d.used == 0) break;
    if (d.rc == decode_ok) keys.push_back(d.key);
    at += d.used;
  }
  return keys;
}

}  // namespace

TEST(KeyDecode, CompleteKeys) {
  static const struct {
    const char* in;
    int key;
    size_t used;
  } cases[] = {
      {"\r", 0x1C0D, 1},
      {"\t", 0x0F09, 1},
      {" ", 0x3920, 1},
      {"\x7f", 0x0E08, 1},
      {"\b", 0x0E08, 1},
      {"a", 0x1E61, 1},
      {"A", 0x1E41, 1},
      {"1", 0x0231, 1},
      {"!", 0x0221, 1},
      {"z", 0x2C7A, 1},
      {"/", 0x352F, 1},
      {"~", 0x297E, 1},
      {"\x01", 0x1E01, 1},
      {"\x1a", 0x2C1A, 1},
      {"\x03", 0x2E03, 1},
      {"\x1b[A", 0x4800, 3},
      {"\x1b[B", 0x5000, 3},
      {"\x1b[D", 0x4B00, 3},
      {"\x1b[C", 0x4D00, 3},
      {"\x1bOA", 0x4800, 3},
      {"\x1bOB", 0x5000, 3},
      {"\x1b[H", 0x4700, 3},
      {"\x1b[F", 0x4F00, 3},
      {"\x1bOH", 0x4700, 3},
      {"\x1b[1~", 0x4700, 4},
      {"\x1b[4~", 0x4F00, 4},
      {"\x1b[7~", 0x4700, 4},
      {"\x1b[8~", 0x4F00, 4},
      {"\x1b[5~", 0x4900, 4},
      {"\x1b[6~", 0x5100, 4},
      {"\x1b[2~", 0x5200, 4},
      {"\x1b[3~", 0x5300, 4},
      {"\x1b[Z", 0x0F00, 3},
      {"\x1bOP", 0x3B00, 3},
      {"\x1bOS", 0x3E00, 3},
      {"\x1b[11~", 0x3B00, 5},
      {"\x1b[15~", 0x3F00, 5},
      {"\x1b[21~", 0x4400, 5},
      {"\x1b[23~", 0x8500, 5},
      {"\x1b[24~", 0x8600, 5},
      {"\x1b[[A", 0x3B00, 4},
      {"\x1b[[E", 0x3F00, 4},
      {"\x1b[1;5A", 0x8D00, 6},
      {"\x1b[1;2B", 0x5000, 6},
      {"\x1b[1;5D", 0x7300, 6},
      {"\x1b[3;5~", 0x9300, 6},
      {"\x1b[1;2P", 0x5400, 6},
      {"\x1bO5C", 0x7400, 4},
      {"\x1b[2$", 0x5200, 4},
      {"\x1b[5^", 0x8400, 4},
      {"\x1b[a", 0x4800, 3},
      {"\x1bOM", 0x1C0D, 3},
      {"\x1bOp", 0x5230, 3},
      {"\x1bx", 0x2D00, 2},
      {"\x1b"
       "1",
       0x7800, 2},
      {"\x1b\x1b", 0x011B, 1},
      {"\x1b\r", 0x011B, 1},
      {"\x1b ", 0x011B, 1},     // Escape then Space in one read: Escape, then Space
      {"\x1b\x7f", 0x011B, 1},  // and then Backspace
      {"\x1b\xc3\xa9", 0x011B, 1},
      {"\xc3\xa9", key_of_char(0xE9), 2},
      {"\xc3\x89", key_of_char(0xC9), 2},   // É
      {"\xcf\x83", key_of_char(0x3C3), 2},  // σ
      {"\xe2\x95\x94", key_of_char(0x2554), 3},
      {"\xc2\xa0", key_of_char(0xA0), 2},
      {"ab", 0x1E61, 1},
      {"\x1b[Aq", 0x4800, 3},
  };
  for (const auto& c : cases) {
    decoded d = decode(c.in);
    EXPECT_EQ(decode_ok, d.rc) << testing::PrintToString(c.in);
    EXPECT_EQ(c.key, d.key) << testing::PrintToString(c.in);
    EXPECT_EQ(c.used, d.used) << testing::PrintToString(c.in);
  }
}

TEST(KeyDecode, PrefixesWaitThenSettleOnTimeout) {
  static const struct {
    const char* in;
    int timed_out_rc;
    int key;
    size_t used;
  } cases[] = {
      {"\x1b", decode_ok, 0x011B, 1},     // a lone Escape is the Escape key
      {"\x1b[", decode_swallowed, 0, 2},  // a cut-off sequence is dropped, not leaked
      {"\x1b[1;", decode_swallowed, 0, 4}, {"\x1bO", decode_swallowed, 0, 2},
      {"\x1b[[", decode_swallowed, 0, 3},  {"\xe2\x95", decode_swallowed, 0, 2},
      {"\x1b[15", decode_swallowed, 0, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_need_more, decode(c.in).rc) << testing::PrintToString(c.in);
    decoded d = decode(c.in, true);
    EXPECT_EQ(c.timed_out_rc, d.rc) << testing::PrintToString(c.in);
    if (d.rc == decode_ok) {
      EXPECT_EQ(c.key, d.key) << testing::PrintToString(c.in);
    }
    EXPECT_EQ(c.used, d.used) << testing::PrintToString(c.in);
  }
  int key = 0;
  size_t used = 9;
  EXPECT_EQ(decode_need_more, decode_key(nullptr, 0, &key, &used));
  EXPECT_EQ(0u, used);
}

// Bytes above 0x7F: UTF-8 whenever they make a character, so its bytes never count on their
// own, and each character comes as its code point; from a terminal in another codeset (a
// locale that is not UTF-8) a byte that begins no UTF-8 character is that codeset's character,
// which elsewhere is dropped.
TEST(KeyDecode, CharactersAboveAsciiInEitherCodeSet) {
  key_table greek = key_table_builtin();  // ISO-8859-7: 0xC1-0xD9 Α-Ω, 0xE1-0xF9 α-ω
  greek.codeset_bytes = true;
  for (int b = 0xC1; b <= 0xF9; ++b)
    greek.codeset_high[b - 0x80] = static_cast<uint32_t>(0x0391 + b - 0xC1);
  greek.codeset_high[0xE9 - 0x80] = 0x3B9;  // ι
  static const struct {
    const char* in;
    bool codeset, timed_out;
    int rc;
    int key;
    size_t used;
  } cases[] = {
      {"\xe5", true, false, decode_need_more, 0, 0},  // ε, or the start of a UTF-8 character
      {"\xe5", true, true, decode_ok, key_of_char(0x3B5), 1},  // alone in time: ε
      {"\xe5", false, true, decode_swallowed, 0, 1},
      {"\xe4\xe5", true, false, decode_ok, key_of_char(0x3B4), 1},  // δ ε: no UTF-8 character
      {"\xe4\xe5", false, false, decode_swallowed, 0, 1},
      {"\x82", true, false, decode_swallowed, 0, 1},  // no character of the codeset
      {"\xa0", true, false, decode_swallowed, 0, 1},
      {"\xe4"
       "a",
       false, false, decode_swallowed, 0, 1},  // a stray byte costs the letter after it nothing
      {"\xc3\xa9", true, false, decode_ok, key_of_char(0xE9), 2},  // UTF-8 still wins: é
      {"\xc3\xa9", false, false, decode_ok, key_of_char(0xE9), 2},
      {"\xce\xb5", false, false, decode_ok, key_of_char(0x3B5), 2},       // ε
      {"\xd1\x80", false, false, decode_ok, key_of_char(0x440), 2},       // р
      {"\xe4\xb8\xad", false, false, decode_ok, key_of_char(0x4E2D), 3},  // 中
      {"\xf0\x9f\x8e\x89", false, false, decode_ok, key_of_char(0x1F389), 4},
      {"\xc2\x9b", false, false, decode_swallowed, 0, 2},  // U+009B, a C1 control: no key
      {"\xe2\x95", false, true, decode_swallowed, 0, 2},   // cut off
      {"\x1b\xe5", true, false, decode_ok, 0x011B, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in) + (c.codeset ? " ISO-8859-7" : " utf-8") +
                 (c.timed_out ? " timed out" : ""));
    decoded d = decode(c.in, c.timed_out, c.codeset ? &greek : nullptr);
    EXPECT_EQ(c.rc, d.rc);
    if (c.rc == decode_ok) {
      EXPECT_EQ(c.key, d.key);
    }
    EXPECT_EQ(c.used, d.used);
  }
  EXPECT_FALSE(key_table_builtin().codeset_bytes) << "UTF-8 unless the terminal says otherwise";
}

TEST(KeyDecode, SplitSequenceDecodesOnceWhole) {
  // A sequence cut between two reads waits, then gives one key once the rest has come.
  for (const std::string whole : {"\x1b[A", "\x1b[15~", "\x1b[1;5C", "\x1bOP", "\xe2\x95\x94"}) {
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      EXPECT_EQ(decode_need_more, decode(whole.substr(0, cut)).rc) << whole << " cut " << cut;
      decoded d = decode(whole);
      EXPECT_EQ(decode_ok, d.rc);
      EXPECT_EQ(whole.size(), d.used);
    }
  }
}

TEST(KeyDecode, UnknownSequencesAreSwallowedWhole) {
  static const struct {
    const char* in;
    size_t used;
  } cases[] = {
      {"\x1b[99~", 5}, {"\x1b[?1;2c", 7},   {"\x1b[1;9A", 6},    {"\x1b[200~", 6},
      {"\x1bOz", 3},   {"\x1b[2A", 4},      {"\x1b[<0;1;2M", 9}, {"\xff", 1},
      {"\xc0\x80", 1}, {"\x1b[1\x1b[A", 3},  // a control byte cuts the broken sequence before it
  };
  for (const auto& c : cases) {
    decoded d = decode(c.in);
    EXPECT_EQ(decode_swallowed, d.rc) << testing::PrintToString(c.in);
    EXPECT_EQ(c.used, d.used) << testing::PrintToString(c.in);
  }
  // Garbage in the middle of typing costs nothing around it.
  std::vector<int> expect = {0x1E61, 0x4800, 0x3062};
  EXPECT_EQ(expect, all_keys("a\x1b[99;99;99x\x1b[A\x1b[?25hb"));
  // A long run of parameters is still one sequence; endless noise is dropped in bounded pieces
  // and typing resumes after it.
  std::vector<int> q = {0x1071};
  EXPECT_EQ(q, all_keys("\x1b[" + std::string(100, '1') + "Aq"));
  decoded d = decode("\x1b[" + std::string(1000, ';'));
  EXPECT_EQ(decode_swallowed, d.rc);
  EXPECT_LE(d.used, 200u);
}

namespace {

struct decoded_mouse {
  int rc;
  mouse_report m;
  size_t used;
};

decoded_mouse decode_report(const std::string& in, bool timed_out = false) {
  decoded_mouse d = {-1, {}, 0};
  int key = 0;
  d.rc = decode_key(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &key, &d.used,
                    nullptr, timed_out, &d.m);
  return d;
}

}  // namespace

TEST(KeyDecode, MouseReports) {
  static const struct {
    const char* name;
    std::string in;
    mouse_button button;
    bool release;
    int row, col;
    size_t used;
  } cases[] = {
      {"left press", "\x1b[<0;51;7M", mouse_left, false, 6, 50, 10},
      {"left release", "\x1b[<0;51;7m", mouse_left, true, 6, 50, 10},
      {"middle at the top left", "\x1b[<1;1;1M", mouse_middle, false, 0, 0, 9},
      {"right at the bottom right", "\x1b[<2;80;25M", mouse_right, false, 24, 79, 11},
      {"wheel up", "\x1b[<64;10;12M", mouse_wheel_up, false, 11, 9, 12},
      {"wheel down", "\x1b[<65;10;12M", mouse_wheel_down, false, 11, 9, 12},
      {"wheel sideways", "\x1b[<66;10;12M", mouse_other, false, 11, 9, 12},
      {"a drag", "\x1b[<32;5;5M", mouse_other, false, 4, 4, 10},
      {"an extra button", "\x1b[<128;5;5M", mouse_other, false, 4, 4, 11},
      {"Shift, Alt and Ctrl are dropped", "\x1b[<28;5;5M", mouse_left, false, 4, 4, 10},
      {"beyond the grid", "\x1b[<0;300;100M", mouse_left, false, 99, 299, 13},
      {"huge numbers stop growing", "\x1b[<0;123456;7M", mouse_left, false, 6, 9998, 14},
      {"what follows is left", "\x1b[<0;1;1Mq", mouse_left, false, 0, 0, 9},
      {"old form, left press", "\x1b[M S'", mouse_left, false, 6, 50, 6},
      {"old form, a release names no button", "\x1b[M#S'", mouse_unnamed, true, 6, 50, 6},
      {"old form, wheel down", "\x1b[Ma!!", mouse_wheel_down, false, 0, 0, 6},
      {"old form, bytes past 127", std::string("\x1b[M \xff\xb9"), mouse_left, false, 152, 222, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    decoded_mouse d = decode_report(c.in);
    ASSERT_EQ(decode_mouse, d.rc);
    EXPECT_EQ(c.button, d.m.button);
    EXPECT_EQ(c.release, d.m.release);
    EXPECT_EQ(c.row, d.m.row);
    EXPECT_EQ(c.col, d.m.col);
    EXPECT_EQ(c.used, d.used);
    // Without a place for the report it is swallowed whole: none of it leaks as keys.
    decoded k = decode(c.in);
    EXPECT_EQ(decode_swallowed, k.rc);
    EXPECT_EQ(c.used, k.used);
  }
  EXPECT_EQ((std::vector<int>{0x1E61, 0x3062, 0x2E63}), all_keys("a\x1b[<0;51;7Mb\x1b[M S'c"));
}

TEST(KeyDecode, MalformedMouseReportsAreSwallowedWhole) {
  static const struct {
    const char* name;
    std::string in;
    size_t used;
  } cases[] = {
      {"two numbers", "\x1b[<0;51M", 8},
      {"four numbers", "\x1b[<0;51;7;1M", 12},
      {"an empty number", "\x1b[<;51;7M", 9},
      {"an empty last number", "\x1b[<0;51;M", 9},
      {"column 0", "\x1b[<0;0;7M", 9},
      {"row 0", "\x1b[<0;5;0M", 9},
      {"another final byte", "\x1b[<0;51;7X", 10},
      {"a stray marker", "\x1b[<0;5?1;7M", 11},
      {"a control byte cuts it", "\x1b[<0;51;7\x1b[A", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    decoded_mouse d = decode_report(c.in);
    EXPECT_EQ(decode_swallowed, d.rc);
    EXPECT_EQ(c.used, d.used);
  }
  // Endless noise after the marker goes in bounded pieces, and typing resumes after it.
  decoded_mouse d = decode_report("\x1b[<" + std::string(1000, '1'));
  EXPECT_EQ(decode_swallowed, d.rc);
  EXPECT_LE(d.used, 200u);
  EXPECT_EQ((std::vector<int>{0x1071}), all_keys("\x1b[<" + std::string(100, '1') + "Mq"));
}

TEST(KeyDecode, SplitMouseReportWaitsThenDecodesOnceWhole) {
  for (const std::string whole : {"\x1b[<0;51;7M", "\x1b[<65;3;4m", "\x1b[M S'"}) {
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(whole) + " cut at " + std::to_string(cut));
      EXPECT_EQ(decode_need_more, decode_report(whole.substr(0, cut)).rc);
      // No rest in time: the cut-off report is dropped, never leaked (a lone Escape is a key).
      decoded_mouse late = decode_report(whole.substr(0, cut), true);
      if (cut > 1) {
        EXPECT_EQ(decode_swallowed, late.rc);
        EXPECT_EQ(cut, late.used);
      }
      decoded_mouse d = decode_report(whole);
      EXPECT_EQ(decode_mouse, d.rc);
      EXPECT_EQ(whole.size(), d.used);
    }
  }
}

TEST(KeyDecode, MouseValuesStandApartFromKeys) {
  mouse_report m;
  m.button = mouse_wheel_down;
  m.release = true;
  m.row = 24;
  m.col = 79;
  int value = mouse_value(m);
  EXPECT_GT(value, 0xFFFF) << "above every 16-bit key";
  mouse_report back;
  ASSERT_EQ(1, mouse_from_value(value, &back));
  EXPECT_EQ(mouse_wheel_down, back.button);
  EXPECT_TRUE(back.release);
  EXPECT_EQ(24, back.row);
  EXPECT_EQ(79, back.col);
  for (int key : {0, 0x011B, 0xFFFF, -1}) EXPECT_EQ(0, mouse_from_value(key, &back)) << key;
  // Cells past what the value holds, and below 0, come back beyond any cell of the grid.
  m.row = 300;
  m.col = -33;
  ASSERT_EQ(1, mouse_from_value(mouse_value(m), &back));
  EXPECT_EQ(255, back.row);
  EXPECT_EQ(255, back.col);
}

TEST(KeyDecode, TerminfoRowsWinAndPrefixesWait) {
  key_table t = key_table_builtin();
  key_table_add(&t, "\x1b[@@", kb_f5);  // an odd terminal's own string
  key_table_add(&t, "x", kb_f6);        // single bytes never become rows
  decoded d = decode("\x1b[@@", false, &t);
  EXPECT_EQ(decode_ok, d.rc);
  EXPECT_EQ(0x3F00, d.key);
  EXPECT_EQ(0x2D78, decode("x", false, &t).key);
  EXPECT_EQ(decode_need_more, decode("\x1b[@", false, &t).rc);
}

// A row holds a terminal's whole string or none of it: one longer than a row, or with a 0 byte
// in it, is not kept, since a cut one would be the beginning of another key.
TEST(KeyDecode, ATerminfoStringIsKeptWholeOrNotAtAll) {
  const std::string longest = "\x1b[" + std::string(key_row_max - 2, '9');
  const struct {
    std::string bytes;
    bool kept;
  } cases[] = {
      {longest, true},
      {longest + "~", false},
      {std::string("\x1b[\0z", 4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    key_table t = key_table_builtin();
    int before = t.count;
    key_table_add(&t, c.bytes, kb_f7);
    EXPECT_EQ(before + (c.kept ? 1 : 0), t.count);
    std::string cut = c.bytes.substr(0, std::min(c.bytes.find('\0'), key_row_max));
    named_key key = kb_none;
    size_t used = 0;
    int found = key_table_match(t, reinterpret_cast<const unsigned char*>(cut.data()), cut.size(),
                                &key, &used);
    EXPECT_EQ(c.kept, found == 1 && key == kb_f7) << "what a cut row would match";
  }
}

TEST(KeyDecode, ValuesOfNamedKeys) {
  EXPECT_EQ(0x3B00, key_value(kb_f1));
  EXPECT_EQ(0x4400, key_value(kb_f10));
  EXPECT_EQ(0x8600, key_value(kb_f12));
  EXPECT_EQ(0x8D00, key_value(kb_up, mod_ctrl));
  EXPECT_EQ(0, key_value(kb_none));
  EXPECT_EQ(0, key_value(static_cast<named_key>(200)));
}
