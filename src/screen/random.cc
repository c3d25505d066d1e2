// The start picture's generator: a 32-bit shift register over screen.random_state.
#include "screen/random.h"

#include <cstdint>

#include "platform/dos.h"
#include "screen/screen_state.h"

void seed_random() {
  dos_time t = dos_time_of_day();
  screen.random_state = static_cast<uint32_t>(t.hour & 0xFF) |
                        static_cast<uint32_t>(t.minute & 0xFF) << 8 |
                        static_cast<uint32_t>(t.second & 0xFF) << 16 |
                        static_cast<uint32_t>(t.hundredths & 0xFF) << 24;
}

int random_bits(int n) {
  if (n > 16) n = 16;
  if (n < 1) return 0;
  // All n steps at once. Bit 31 comes out first, so the result is the top n bits; the bit that
  // goes in at each step is bit 31 xor bit 28 of that step's state, and for n <= 16 both are
  // still bits of the starting state.
  uint32_t s = screen.random_state;
  uint32_t out = s >> (32 - n);
  uint32_t feedback = (out ^ (s >> (29 - n))) & ((1u << n) - 1);
  screen.random_state = (s << n) | feedback;
  return static_cast<int>(out);
}
