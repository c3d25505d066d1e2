// The main loop: how each showing of the menu is drawn.
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "clean_shell.h"
#include "menu_text.h"
#include "platform/keys.h"
#include "screen/banner.h"
#include "shell/shell_state.h"
#include "test_console.h"
#include "test_dos.h"

namespace {

// The picture dissolves in, paced, only at the first showing; each time the menu comes back
// after a choice it is drawn in one pass.
TEST(MainLoop, OnlyTheFirstShowingIsPaced) {
  start_clean_shell();
  menu_file menu;
  ASSERT_EQ(menu_loaded, load_menu_text("100 Nothing\n100 Other\n", &menu));
  shell.work_buffer = static_cast<unsigned char*>(std::malloc(work_buffer_size));
  constexpr int paced = 1840 / banner_pace_every;
  test_console_start({key_enter, key_enter});    // two choices with nothing to run, then Escape
  test_console.keys_arrive_after_paces = paced;  // typed once the first showing is over
  std::vector<int> paces_at_wait;
  test_console.on_read = [&] { paces_at_wait.push_back(test_console.paces); };
  main_loop(menu.first);
  EXPECT_EQ((std::vector<int>{paced, paced, paced}), paces_at_wait);
  release_menu(menu.first);
  test_dos_stop();
  shell_state_reset();
}

}  // namespace
