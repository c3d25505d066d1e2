// The start picture's generator: a 32-bit shift register seeded from the clock.
#pragma once

// Loads screen.random_state from the time of day: hour, minute, second, hundredths as bytes 0-3.
void seed_random();
// An n-bit number (n 1-16; more is taken as 16, less than 1 gives 0 and leaves the state);
// advances screen.random_state by n steps.
int random_bits(int n);
