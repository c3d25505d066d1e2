// Key decoding: byte sequences from real terminals to 16-bit PC key values.
#include "platform/key_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds literal byte strings to decode_key and checks three results: the return code, the key
// value and the number of bytes consumed. decode makes one call on one string, while all_keys
// repeats it, moving on by the consumed count, to turn a whole stream into keys. The tests go from
// whole keys to cut-off prefixes, dropped sequences and a caller's own key table.
struct decoded {
  int rc;
  uint16_t key;
  size_t used;
};

decoded decode(const std::string& in, bool timed_out = false, const key_table* t = nullptr) {
  decoded d = {-1, 0, 0};
  d.rc = decode_key(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &d.key, &d.used,
                    t, timed_out);
  return d;
}

// Every key in a string, as read_key would deliver them when the bytes arrive in one read.
std::vector<uint16_t> all_keys(const std::string& in) {
  std::vector<uint16_t> keys;
  size_t at = 0;
  while (at < in.size()) {
    // The timeout is set because nothing follows the string: a sequence cut off at its end is
    // settled instead of waiting for more bytes.
    decoded d = decode(in.substr(at), true);
    EXPECT_GT(d.used, 0u) << in;
    // EXPECT_GT records a failure but goes on, so without this break a decoder that consumed
    // nothing would loop here for ever.
    if (d.used == 0) break;
    // Swallowed bytes add no key, yet their count still moves the position on below.
    if (d.rc == decode_ok) keys.push_back(d.key);
    at += d.used;
  }
  return keys;
}

}  // namespace

TEST(KeyDecode, CompleteKeys) {
  // The high byte is the PC scan code and the low byte the character: a, A and Ctrl-A share 0x1E
  // and differ in 0x61, 0x41 and 0x01. Arrow and function keys have a low byte of 0. A hex escape
  // takes in any hex digits after it, which is why Escape followed by 1 is split into two
  // literals.
  static const struct {
    const char* in;
    uint16_t key;
    // May be less than the input length: "ab" uses 1 byte and leaves b for the next call.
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
      {"\xc3\xa9", 0x0082, 2},
      {"\xe2\x95\x94", 0x00C9, 3},
      {"\xc2\xa0", 0x00FF, 2},
      {"ab", 0x1E61, 1},
      {"\x1b[Aq", 0x4800, 3},
  };
  for (const auto& c : cases) {
    // No timeout is given, so the bytes alone must settle the key. Two Escapes give one Escape key
    // and use 1 byte, leaving the second.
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
    uint16_t key;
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
    // Swallowed rows carry 0 only as a filler, so their key is not compared.
    if (d.rc == decode_ok) {
      EXPECT_EQ(c.key, d.key) << testing::PrintToString(c.in);
    }
    EXPECT_EQ(c.used, d.used) << testing::PrintToString(c.in);
  }
  uint16_t key = 0;
  // Starts at 9 so that the 0 expected below proves decode_key wrote it.
  size_t used = 9;
  EXPECT_EQ(decode_need_more, decode_key(nullptr, 0, &key, &used));
  EXPECT_EQ(0u, used);
}

TEST(KeyDecode, SplitSequenceDecodesOnceWhole) {
  // A sequence cut between two reads waits, then gives one key once the rest has come.
  for (const std::string whole : {"\x1b[A", "\x1b[15~", "\x1b[1;5C", "\x1bOP", "\xe2\x95\x94"}) {
    // Cuts run from 1 to one short of the length, leaving out the empty and the whole string; a
    // 3-byte sequence is cut after 1 and after 2.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      EXPECT_EQ(decode_need_more, decode(whole.substr(0, cut)).rc) << whole << " cut " << cut;
      // The sequence is passed again from its first byte, not just the part after the cut.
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
      {"\x1b[99~", 5},     {"\x1b[?1;2c", 7},   {"\x1b[1;9A", 6},    {"\x1b[200~", 6},
      {"\x1bOz", 3},       {"\x1b[2A", 4},      {"\x1b[<0;1;2M", 9}, {"\xff", 1},
      {"\xc0\x80", 1},     {"\xe4\xb8\x80", 3},  // U+4E00: not in code page 437
      {"\x1b[1\x1b[A", 3},  // a control byte cuts the broken sequence before it
  };
  for (const auto& c : cases) {
    decoded d = decode(c.in);
    EXPECT_EQ(decode_swallowed, d.rc) << testing::PrintToString(c.in);
    EXPECT_EQ(c.used, d.used) << testing::PrintToString(c.in);
  }
  // Garbage in the middle of typing costs nothing around it.
  std::vector<uint16_t> expect = {0x1E61, 0x4800, 0x3062};
  // Traced: a gives 0x1E61, the first sequence is dropped up to its x, the Up arrow gives 0x4800,
  // the second is dropped up to its h, and b gives 0x3062.
  EXPECT_EQ(expect, all_keys("a\x1b[99;99;99x\x1b[A\x1b[?25hb"));
  // A long run of parameters is still one sequence; endless noise is dropped in bounded pieces
  // and typing resumes after it.
  std::vector<uint16_t> q = {0x1071};
  // All 103 bytes before q must go as one unit; otherwise some of the ones would appear as typed
  // digits.
  EXPECT_EQ(q, all_keys("\x1b[" + std::string(100, '1') + "Aq"));
  // No final byte ever comes and no timeout is set, yet the answer must be swallowed, not a
  // request for more.
  decoded d = decode("\x1b[" + std::string(1000, ';'));
  EXPECT_EQ(decode_swallowed, d.rc);
  // Only an upper limit is checked, so the exact size of a dropped piece may change.
  EXPECT_LE(d.used, 200u);
}

TEST(KeyDecode, TerminfoRowsWinAndPrefixesWait) {
  key_table t = key_table_builtin();
  key_table_add(&t, "\x1b[@@", kb_f5);  // an odd terminal's own string
  key_table_add(&t, "x", kb_f6);        // single bytes never become rows
  decoded d = decode("\x1b[@@", false, &t);
  EXPECT_EQ(decode_ok, d.rc);
  EXPECT_EQ(0x3F00, d.key);
  // The row added for x is ignored: the low byte is still 0x78, the letter itself.
  EXPECT_EQ(0x2D78, decode("x", false, &t).key);
  // One byte short of the added row, so the decoder has to wait for a possible match.
  EXPECT_EQ(decode_need_more, decode("\x1b[@", false, &t).rc);
}

TEST(KeyDecode, ValuesOfNamedKeys) {
  EXPECT_EQ(0x3B00, key_value(kb_f1));
  EXPECT_EQ(0x4400, key_value(kb_f10));
  EXPECT_EQ(0x8600, key_value(kb_f12));
  // The same value that the bytes for Ctrl-Up give in CompleteKeys; plain Up is 0x4800.
  EXPECT_EQ(0x8D00, key_value(kb_up, mod_ctrl));
  EXPECT_EQ(0, key_value(kb_none));
  // A number that names no key must give 0, just as kb_none does.
  EXPECT_EQ(0, key_value(static_cast<named_key>(200)));
}
