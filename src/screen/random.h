// The start picture's generator: a 32-bit shift register seeded from the clock.
#pragma once

// Loads random_state from the time of day.
void seed_random();
// An n-bit number (n 1-16); advances random_state.
int random_bits(int n);
