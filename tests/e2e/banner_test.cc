// The start picture in a real terminal: frame, emblem and text line around the menu box, and a
// key typed while the picture dissolves reaching the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "screen/banner.h"
#include "screen/banner_picture.h"
#include "shell_session.h"

namespace {

// The shell on a three-item menu whose last item quits.
struct BannerE2e : ShellSession {
  void SetUp() override {
    ShellSession::SetUp();
    write_menu("100 \"Alpha\" true\n101 \"Beta\" true\n0 \"Quit\"\n");
  }
};

bool in_box(int r, int c) {
  return r >= 2 && r <= 17 && c >= 46 && c <= 76;
}

struct picture {
  std::vector<unsigned char> cells = std::vector<unsigned char>(work_buffer_size);
  int rows = picture_decode(banner_picture, banner_picture_words, cells.data(), cells.size());
  uint32_t glyph(int r, int c) const { return cp437_to_unicode(cells[r * 80 + c]); }
};

// Every cell of the picture that the box leaves uncovered shows on screen.
bool picture_shown(const pty_session* s, const picture& p) {
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < 80; ++c)
      if (!in_box(r, c) && pty_char(s, r, c) != p.glyph(r, c)) return false;
  return true;
}

std::string cells_text(const pty_session* s, int r, int c, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    char bytes[4];
    out.append(bytes, utf8_encode(pty_char(s, r, c + i), bytes));
  }
  return out;
}

TEST_F(BannerE2e, PictureShowsAroundTheMenuBox) {
  picture p;
  ASSERT_EQ(23, p.rows);
  start();
  ASSERT_TRUE(pty_wait_until(&s, [&] { return picture_shown(&s, p); })) << pty_screen(&s);
  ASSERT_TRUE(pty_wait_text(&s, "Quit"));
  EXPECT_EQ("╔═══", cells_text(&s, 0, 0, 4)) << pty_screen(&s);
  EXPECT_EQ(0x2551u, pty_char(&s, 10, 0));
  EXPECT_EQ(0x2551u, pty_char(&s, 10, 79));
  EXPECT_EQ("╚═══", cells_text(&s, 22, 0, 4));
  EXPECT_EQ(static_cast<uint32_t>('*'), pty_char(&s, 2, 19)) << "top of the emblem";
  EXPECT_NE(std::string::npos, pty_row(&s, 21).find("Velmora  -  arrows"));
  // The box over the picture's right part, with its title and the labels.
  EXPECT_EQ("╔═════════════════════════════╗", cells_text(&s, 2, 46, 31));
  EXPECT_EQ("Velmora", cells_text(&s, 3, 50, 7));
  EXPECT_EQ("Alpha", cells_text(&s, 5, 50, 5));
  EXPECT_EQ("Quit", cells_text(&s, 7, 50, 4));
  EXPECT_EQ("╚═════════════════════════════╝", cells_text(&s, 17, 46, 31));
  pty_send(&s, "\x1b");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(0, pty_exit_code(&s));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
}

TEST_F(BannerE2e, KeyTypedDuringTheDissolveReachesTheMenu) {
  picture p;
  start();
  // As soon as the frame is up the dissolve is under way: type the letter of Beta.
  ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_char(&s, 0, 0) == 0x2554u; }));
  pty_send(&s, "b");
  // The picture completes and the bar moves to Beta (light grey on black turns black on grey).
  ASSERT_TRUE(pty_wait_until(&s, [&] {
    return picture_shown(&s, p) && pty_attr(&s, 6, 50) == 0x70 && pty_attr(&s, 5, 50) == 0x07;
  })) << pty_screen(&s);
  pty_send(&s, "q\r");
  ASSERT_TRUE(pty_wait_exit(&s)) << pty_screen(&s);
  EXPECT_EQ(0, pty_exit_code(&s));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
}

}  // namespace
