// The main loop: how each showing of the menu is drawn.
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clean_shell.h"
#include "menu_text.h"
#include "platform/keys.h"
#include "screen/banner.h"
#include "screen/notice.h"
#include "shell/shell_state.h"
#include "test_console.h"
#include "test_dos.h"

namespace {

// A clean shell with its work buffer, and a menu each test loads; all of it given back after.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    start_clean_shell();
    shell.work_buffer = static_cast<unsigned char*>(std::malloc(work_buffer_size));
  }
  void TearDown() override {
    release_menu(menu.first);
    test_dos_stop();
    shell_state_reset();
  }
  menu_file menu;
};

// The picture dissolves in, paced, only at the first showing; each time the menu comes back
// after a choice it is drawn in one pass.
TEST_F(MainLoop, OnlyTheFirstShowingIsPaced) {
  ASSERT_EQ(menu_loaded, load_menu_text("100 Nothing\n100 Other\n", &menu));
  constexpr int paced = 1840 / banner_pace_every;
  test_console_start({key_enter, key_enter});    // two choices with nothing to run, then Escape
  test_console.keys_arrive_after_paces = paced;  // typed once the first showing is over
  std::vector<int> paces_at_wait;
  test_console.on_read = [&] { paces_at_wait.push_back(test_console.paces); };
  main_loop(menu.first);
  EXPECT_EQ((std::vector<int>{paced, paced, paced}), paces_at_wait);
}

// After a choice that went wrong the menu names it on the row below the picture, until the
// next key, which still does what it always does; the picture and the box are drawn as ever. A
// stopped choice first holds its program's words, and the key that answers that is taken.
TEST_F(MainLoop, ANoticeStaysUntilTheNextKeyAndTheKeyStillCounts) {
  ASSERT_EQ(menu_loaded, load_menu_text("100 Backup no_such_program_anywhere\n100 Other\n", &menu));
  // Enter runs Backup; at the menu again Down moves to Other, Enter runs it, then Escape.
  test_console_start({key_enter, key_down, key_enter});
  std::vector<std::string> row23, row22;
  std::vector<int> bar_at_row6;
  test_console.on_read = [&] {
    row23.push_back(test_console_row(notice_row));
    row22.push_back(test_console_row(22));
    bar_at_row6.push_back(test_console_attr(6, 50) == shell.highlight_attr);
  };
  main_loop(menu.first);
  const std::string blank(80, ' ');
  const std::string notice = " Backup: cannot start: No such file or directory";
  ASSERT_EQ(4u, row23.size());
  EXPECT_EQ((std::vector<std::string>{blank, notice + std::string(80 - notice.size(), ' '), blank,
                                      blank}),
            row23);
  EXPECT_EQ(row22[0], row22[1]) << "the picture's frame changed";
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), bar_at_row6) << "Down was lost to the notice";
  EXPECT_TRUE(test_console.holds.empty());
}

}  // namespace
