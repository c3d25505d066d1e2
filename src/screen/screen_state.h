// The screen room's long-lived state, with a reset so every test starts clean.
#pragma once
#include <cstdint>

struct screen_state {
  uint32_t random_state = 0;  // the start picture's shift-register generator, kept across showings
};

extern screen_state screen;

// Puts every field back to its initial value.
void screen_state_reset();
