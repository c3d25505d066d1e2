// The input queue: bytes with their arrival times in, keys out; the lone-Escape wait, keys
// split across reads, keys typed ahead through the cooked terminal, and the end of input.
#include "term/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/mouse_report.h"

namespace {

enum step_kind { arrive, ends, ask };

// One thing that happens at a time: bytes arrive, input ends, or a key is asked for (and key
// is what must come back, -1 for none yet).
struct step {
  step_kind kind;
  // Milliseconds, as the case names count them; the test loop turns them into the microseconds the
  // queue works in. The steps of a case run in list order, so their times must not go backwards.
  int64_t at_ms;
  std::string bytes;
  int key;
};

// The 0 given as the key is filler: the loop compares keys only at an ask step.
step bytes_at(int64_t ms, const std::string& bytes) {
  return {arrive, ms, bytes, 0};
}
step key_at(int64_t ms, int key) {
  return {ask, ms, "", key};
}
step end_at(int64_t ms) {
  return {ends, ms, "", 0};
}

// What input_key returns while nothing is ready, whether the queue is empty or holds bytes that
// may still grow into a longer sequence.
constexpr int none = -1;
// A key value has the scan code in its high byte and the character in its low one, so keys without
// a character end in 00, while Ctrl+J keeps its line feed, 0A.
constexpr int ctrl_up = 0x8D00;
constexpr int alt_x = 0x2D00;
constexpr int ctrl_j = 0x240A;
constexpr int e_acute = key_of_char(0xE9);  // é, as a character key

// Row and column count from 0 here but from 1 in a report, which also names the column first: row
// 6, column 50 is sent as "0;51;7".
const int left_press = mouse_value({mouse_left, false, 6, 50});
const int left_release = mouse_value({mouse_left, true, 6, 50});

struct input_case {
  const char* name;
  // Counts bytes, not reads: with 4, the reads "\x1b[" and "B\n" are both typed ahead. Bytes after
  // that count are live, even within the same read.
  size_t typed_ahead;  // bytes queued before the take-over
  // Applies to the typed-ahead bytes alone; a live line feed is Ctrl+J even when this is true.
  bool lf_is_cr;       // the cooked terminal turned CR into LF
  std::vector<step> steps;
};

// Times sit on both sides of the 25 ms limit. In the newest-byte case Escape comes at 0 and "[" at
// 20, so the limit moves to 45: the ask at 44 still waits, the one at 45 drops both bytes, and the
// x at 50 is a plain letter, not Alt+X. In the old mouse form each byte carries an offset: space
// is button 0 (32 - 32), S is column 50 (83 - 33) and the quote is row 6 (39 - 33).
const input_case cases[] = {
    {"lone Escape waits 25 ms from its arrival",
     0,
     true,
     {bytes_at(0, "\x1b"), key_at(1, none), key_at(24, none), key_at(25, key_escape),
      key_at(26, none)}},
    {"arrow split after its Escape over a slow link",
     0,
     true,
     {bytes_at(0, "\x1b"), key_at(10, none), bytes_at(20, "[A"), key_at(20, key_up),
      key_at(60, none)}},
    {"arrow split after its CSI",
     0,
     true,
     {bytes_at(0, "\x1b["), key_at(15, none), bytes_at(20, "B"), key_at(20, key_down)}},
    {"modified arrow in three reads",
     0,
     true,
     {bytes_at(0, "\x1b["), key_at(5, none), bytes_at(10, "1;5"), key_at(15, none),
      bytes_at(20, "A"), key_at(20, ctrl_up)}},
    {"the wait runs from the newest byte, then a cut-off sequence is dropped",
     0,
     true,
     {bytes_at(0, "\x1b"), bytes_at(20, "["), key_at(30, none), key_at(44, none), key_at(45, none),
      bytes_at(50, "x"), key_at(50, 'x' | 0x2D00)}},
    {"Escape and a letter in one read are Alt", 0, true, {bytes_at(0, "\x1bx"), key_at(0, alt_x)}},
    {"two keys in one read",
     0,
     true,
     {bytes_at(0, "\x1b[B\x1b[A"), key_at(0, key_down), key_at(0, key_up), key_at(100, none)}},
    {"UTF-8 character split across reads",
     0,
     true,
     {bytes_at(0, "\xc3"), key_at(1, none), bytes_at(2, "\xa9"), key_at(2, e_acute)}},
    {"Escape typed ahead is Escape at once", 1, true, {bytes_at(0, "\x1b"), key_at(0, key_escape)}},
    {"typed ahead: a line feed is Enter, arriving in two reads",
     4,
     true,
     {bytes_at(0, "\x1b["), key_at(0, none), bytes_at(1, "B\n"), key_at(1, key_down),
      key_at(1, key_enter)}},
    {"typed ahead, then live: the live Escape waits and a live line feed is Ctrl+J",
     1,
     true,
     {bytes_at(0, "\n"), key_at(0, key_enter), bytes_at(5, "\n\x1b"), key_at(5, ctrl_j),
      key_at(6, none), key_at(30, key_escape)}},
    {"typed ahead and live bytes in one read: the Escape waits",
     1,
     true,
     {bytes_at(0, "a\x1b"), key_at(0, 'a' | 0x1E00), key_at(1, none), bytes_at(2, "[A"),
      key_at(2, key_up)}},
    {"typed ahead without CR-to-LF: a line feed stays Ctrl+J",
     1,
     false,
     {bytes_at(0, "\n"), key_at(0, ctrl_j)}},
    {"a mouse report comes back as its value, between keys",
     0,
     true,
     {bytes_at(0, "\x1b[B\x1b[<0;51;7M\x1b[<0;51;7m\x1b[A"), key_at(0, key_down),
      key_at(0, left_press), key_at(0, left_release), key_at(0, key_up)}},
    {"a mouse report split across reads waits like a key",
     0,
     true,
     {bytes_at(0, "\x1b[<0;5"), key_at(5, none), bytes_at(10, "1;7"), key_at(30, none),
      bytes_at(40, "M"), key_at(40, left_press)}},
    {"the old form split after its marker",
     0,
     true,
     {bytes_at(0, "\x1b[M"), key_at(1, none), bytes_at(2, " S'"), key_at(2, left_press)}},
    {"Ctrl+Z comes back to the caller", 0, true, {bytes_at(0, "\x1a"), key_at(0, key_ctrl_z)}},
    {"end of input settles what is pending, then every key is Escape",
     0,
     true,
     {bytes_at(0, "\x1b[A\x1b["), key_at(0, key_up), key_at(1, none), end_at(2),
      key_at(2, key_escape), key_at(3, key_escape)}},
    {"end of input after a lone Escape",
     0,
     true,
     {bytes_at(0, "\x1b"), end_at(1), key_at(1, key_escape), key_at(1, key_escape)}},
};

TEST(Input, KeysFromBytesAndTheirArrivalTimes) {
  for (const input_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new queue for each case, since an ended input or leftover bytes would change the keys of
    // the next one.
    input_queue q;
    input_reset(&q, c.typed_ahead, c.lf_is_cr);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const step& s = c.steps[i];
      // The clock is only a number handed to the queue, so nothing sleeps and 24 ms and 25 ms can
      // be told apart exactly.
      int64_t now = s.at_ms * 1000;
      if (s.kind == arrive) {
        input_take(&q, reinterpret_cast<const unsigned char*>(s.bytes.data()), s.bytes.size(), now);
      } else if (s.kind == ends) {
        input_end(&q);
      } else {
        // Each ask takes its key out of the queue, so two asks at the same time get two successive
        // keys.
        EXPECT_EQ(s.key, input_key(&q, key_table_builtin(), now))
            << "step " << i << " at " << s.at_ms << " ms";
      }
    }
  }
}

TEST(Input, WaitLastsUntilThePendingBytesSettle) {
  input_queue q;
  input_reset(&q, 0, true);
  EXPECT_EQ(-1, input_wait_us(q, 0)) << "nothing pending: wait for the next byte";
  EXPECT_EQ(0, input_waiting(q));
  const unsigned char escape = 0x1b;
  input_take(&q, &escape, 1, 1000);
  EXPECT_EQ(1, input_waiting(q)) << "a key is being typed";
  // The Escape came at 1000 and may wait 25000, so it settles at 26000, which is 15000 after
  // 11000.
  EXPECT_EQ(15000, input_wait_us(q, 11000));
  // Past the limit the wait is 0 and not negative, as -1 already means there is no limit to wait
  // for.
  EXPECT_EQ(0, input_wait_us(q, 40000));
  EXPECT_EQ(key_escape, input_key(&q, key_table_builtin(), 40000));
  EXPECT_EQ(-1, input_wait_us(q, 40000));
}

TEST(Input, KeptKeyComesFirst) {
  input_queue q;
  input_reset(&q, 0, true);
  const std::string down = "\x1b[B";
  input_take(&q, reinterpret_cast<const unsigned char*>(down.data()), down.size(), 0);
  // Kept after the Down bytes were queued, yet delivered before them.
  input_keep(&q, key_up);
  EXPECT_EQ(1, input_kept(q));
  EXPECT_EQ(key_up, input_key(&q, key_table_builtin(), 0));
  EXPECT_EQ(0, input_kept(q));
  EXPECT_EQ(key_down, input_key(&q, key_table_builtin(), 0));
}

TEST(Input, FullQueueTakesNoMoreAndLosesNothing) {
  input_queue q;
  input_reset(&q, 0, true);
  // Longer than the queue, so the source holds enough bytes whatever room is reported.
  std::string bytes(sizeof q.pending + 10, 'a');
  size_t room = input_room(q);
  input_take(&q, reinterpret_cast<const unsigned char*>(bytes.data()), room, 0);
  EXPECT_EQ(0u, input_room(q));
  int keys = 0;
  while (input_key(&q, key_table_builtin(), 0) == ('a' | 0x1E00)) ++keys;
  EXPECT_EQ(static_cast<int>(room), keys);
  EXPECT_EQ(room, input_room(q));
}

TEST(Input, DroppingMouseReportsKeepsEveryOtherByte) {
  input_queue q;
  input_reset(&q, 0, true);
  const std::string bytes = "a\x1b[<0;51;7M\x1b[B\x1b[<0;51;7mb\x1b[M S'\x1b[<64;1;1M";
  input_take(&q, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
  EXPECT_EQ(0, input_drop_mouse(&q, key_table_builtin()));
  for (int key : std::vector<int>{'a' | 0x1E00, key_down, 'b' | 0x3000, none})
    EXPECT_EQ(key, input_key(&q, key_table_builtin(), 100000));

  // A report cut off at the end stays, and says so; once whole it goes too.
  const std::string cut = "x\x1b[<0;5";
  input_take(&q, reinterpret_cast<const unsigned char*>(cut.data()), cut.size(), 0);
  EXPECT_EQ(1, input_drop_mouse(&q, key_table_builtin()));
  EXPECT_EQ('x' | 0x2D00, input_key(&q, key_table_builtin(), 0));
  const std::string rest = "1;7M";
  input_take(&q, reinterpret_cast<const unsigned char*>(rest.data()), rest.size(), 1000);
  EXPECT_EQ(0, input_drop_mouse(&q, key_table_builtin()));
  EXPECT_EQ(none, input_key(&q, key_table_builtin(), 100000));

  // A kept report goes; a kept key stays.
  input_keep(&q, left_press);
  input_drop_mouse(&q, key_table_builtin());
  EXPECT_EQ(0, input_kept(q));
  input_keep(&q, key_up);
  input_drop_mouse(&q, key_table_builtin());
  EXPECT_EQ(key_up, input_key(&q, key_table_builtin(), 0));
}

TEST(Input, DroppingMouseReportsKeepsTypedAheadKeysAsTheyWere) {
  // Typed before the take-over: the line feed is still Enter and the Escape needs no wait.
  const std::string bytes = "\n\x1b[<0;51;7M\x1b";
  input_queue q;
  input_reset(&q, bytes.size(), true);
  input_take(&q, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
  EXPECT_EQ(1, input_drop_mouse(&q, key_table_builtin())) << "the Escape may begin a sequence";
  EXPECT_EQ(key_enter, input_key(&q, key_table_builtin(), 0));
  EXPECT_EQ(key_escape, input_key(&q, key_table_builtin(), 0));
}

}  // namespace
