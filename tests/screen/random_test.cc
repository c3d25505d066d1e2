// The start picture's generator: seeding from the clock and the shift-register steps.
#include "screen/random.h"

#include <gtest/gtest.h>

#include "screen/screen_state.h"
#include "test_dos.h"

namespace {

struct RandomTest : testing::Test {
  void SetUp() override {
    screen_state_reset();
    test_dos_start();
  }
  void TearDown() override { test_dos_stop(); }
};

TEST_F(RandomTest, SeedTakesHourMinuteSecondHundredthsAsBytes) {
  test_dos.now = {12, 34, 56, 78};
  seed_random();
  EXPECT_EQ(0x4E38220Cu, screen.random_state);
  test_dos.now = {23, 59, 59, 99};
  seed_random();
  EXPECT_EQ(0x633B3B17u, screen.random_state);
}

TEST_F(RandomTest, ElevenBitDrawsFromTheKnownSeed) {
  test_dos.now = {12, 34, 56, 78};
  seed_random();
  EXPECT_EQ(625, random_bits(11));
  EXPECT_EQ(0xC11061FFu, screen.random_state);
  EXPECT_EQ(1544, random_bits(11));
  EXPECT_EQ(0x830FFE4Cu, screen.random_state);
}

TEST_F(RandomTest, DrawsOfAnyWidthAreTheSameBitStream) {
  // One 11-bit draw equals a 5-bit draw followed by a 6-bit one, from the same state.
  screen.random_state = 0x4E38220C;
  int a = random_bits(5);
  int b = random_bits(6);
  EXPECT_EQ(625, a << 6 | b);
  EXPECT_EQ(0xC11061FFu, screen.random_state);
  screen.random_state = 0x80000000;
  EXPECT_EQ(1, random_bits(1));  // bit 31 comes out first; bit 31 xor bit 28 goes in
  EXPECT_EQ(0x00000001u, screen.random_state);
  screen.random_state = 0xFFFFFFFF;
  EXPECT_EQ(0xFFFF, random_bits(16));
}

TEST_F(RandomTest, ZeroStateStaysZero) {
  test_dos.now = {0, 0, 0, 0};
  seed_random();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(0, random_bits(11));
  EXPECT_EQ(0u, screen.random_state);
}

TEST_F(RandomTest, WidthsOutsideOneToSixteen) {
  screen.random_state = 0x4E38220C;
  EXPECT_EQ(0, random_bits(0));
  EXPECT_EQ(0x4E38220Cu, screen.random_state);
  uint32_t before = screen.random_state;
  int sixteen = random_bits(16);
  uint32_t after = screen.random_state;
  screen.random_state = before;
  EXPECT_EQ(sixteen, random_bits(40));
  EXPECT_EQ(after, screen.random_state);
}

}  // namespace
