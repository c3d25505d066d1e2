// The one instance of the screen room's state.
#include "screen/screen_state.h"

screen_state screen;

void screen_state_reset() {
  screen = screen_state{};
}
