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
  uint32_t s = screen.random_state;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    uint32_t out = s >> 31;
    uint32_t feedback = out ^ ((s >> 28) & 1);
    s = (s << 1) | feedback;
    result = result * 2 + static_cast<int>(out);
  }
  screen.random_state = s;
  return result;
}
