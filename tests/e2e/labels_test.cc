// Labels in every script on a real (pseudo) terminal: wide characters, letters with marks,
// direction overrides, the 22-column cut and the frame that never moves, on a UTF-8 terminal
// and on one in a Latin-1 locale made for the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_session.h"
#include "test_locale.h"

namespace {

// 中文 menu; école written with a combining acute; a right-to-left override around "evil";
// 21 digits then 中, which would cross column 22; Ελληνικά; Русский.
constexpr char scripts_menu[] =
    "1 \"\xE4\xB8\xAD\xE6\x96\x87 menu\" true\n"
    "2 \"e\xCC\x81"
    "cole\" true\n"
    "3 \"\xE2\x80\xAE"
    "evil\xE2\x80\xAC\" true\n"
    "4 \"123456789012345678901\xE4\xB8\xAD\" true\n"
    "5 \"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC\" true\n"
    "6 \"\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\" true\n";

struct LabelsE2e : ShellSession {
  void start_with(const std::vector<std::string>& env, bool utf8) {
    pty_options o = options();
    o.env.insert(o.env.end(), env.begin(), env.end());
    o.utf8 = utf8;
    ShellSession::start(o);
  }

  bool bar_on(int row) {
    return pty_wait_until(&s, [&] { return pty_attr(&s, row, 50) == 0x70; });
  }

  // The right edge of the box, row 2 to 17, exactly where it belongs.
  void expect_frame_in_place() {
    for (int r = 3; r <= 16; ++r) {
      if (r == 4) continue;
      EXPECT_EQ(0x2551u, pty_char(&s, r, 76)) << "row " << r << "\n" << pty_screen(&s);
    }
  }
};

}  // namespace

TEST_F(LabelsE2e, WideCombiningAndOverridesOnAUtf8Terminal) {
  write_menu(scripts_menu);
  start_with({}, true);
  ASSERT_TRUE(wait_menu("menu")) << pty_screen(&s);
  // Wide characters take two columns each; the space after them is where it belongs.
  EXPECT_EQ("\xE4\xB8\xAD", pty_cell_text(&s, 5, 50));
  EXPECT_EQ(2, pty_cell_width(&s, 5, 50));
  EXPECT_EQ("\xE6\x96\x87", pty_cell_text(&s, 5, 52));
  EXPECT_EQ('m', pty_char(&s, 5, 55));
  // The bar covers the label's nine columns and no more.
  for (int c : {50, 52, 54, 55, 58}) EXPECT_EQ(0x70, pty_attr(&s, 5, c)) << c;
  EXPECT_EQ(0x07, pty_attr(&s, 5, 59));
  // The mark is joined to its letter: one column.
  EXPECT_EQ("\xC3\xA9", pty_cell_text(&s, 6, 50));
  EXPECT_EQ('c', pty_char(&s, 6, 51));
  // The override and the pop show as ? in their columns and never reach the terminal.
  EXPECT_EQ('?', pty_char(&s, 7, 50));
  EXPECT_EQ('e', pty_char(&s, 7, 51));
  EXPECT_EQ('?', pty_char(&s, 7, 55));
  EXPECT_EQ(std::string::npos, s.output.find("\xE2\x80\xAE"));
  EXPECT_EQ(std::string::npos, s.output.find("\xE2\x80\xAC"));
  // 中 would cross column 22: left out, its columns blank.
  EXPECT_EQ('1', pty_char(&s, 8, 70));
  EXPECT_EQ(' ', pty_char(&s, 8, 71));
  EXPECT_EQ(' ', pty_char(&s, 8, 72));
  EXPECT_EQ(0x395u, pty_char(&s, 9, 50));
  EXPECT_EQ(0x420u, pty_char(&s, 10, 50));
  expect_frame_in_place();

  // The letter search in every script, case-blind: ε finds Ελληνικά, р Русский, 中 中文.
  pty_send(&s, "\xCE\xB5");
  EXPECT_TRUE(bar_on(9)) << pty_screen(&s);
  pty_send(&s, "\xD1\x80");
  EXPECT_TRUE(bar_on(10)) << pty_screen(&s);
  pty_send(&s, "\xE4\xB8\xAD");
  EXPECT_TRUE(bar_on(5)) << pty_screen(&s);
  pty_send(&s, "\xC3\xA9");  // é finds the é written with a mark
  EXPECT_TRUE(bar_on(6)) << pty_screen(&s);
  EXPECT_EQ(0, s.bells);
  pty_send(&s, "\xC3\xB6");  // ö: no label starts with it
  EXPECT_TRUE(pty_wait_until(&s, [&] { return s.bells == 1; }));
  expect_frame_in_place();
  escape_ends_cleanly();
}

// In a Latin-1 locale each character Latin-1 has goes as its byte there, the rest as before,
// never a UTF-8 byte; é typed in Latin-1 finds École.
TEST_F(LabelsE2e, ALatin1TerminalGetsLatin1) {
  std::vector<std::string> env = make_locale(dir, "fr_FR", "ISO-8859-1");
  ASSERT_FALSE(env.empty()) << "localedef";
  write_menu(
      "1 \"Caf\xC3\xA9\" true\n2 \"\xC3\x89"
      "cole\" true\n3 \"Gr\xC3\xBC\xC3\x9F"
      "e\" true\n"
      "4 \"\xE4\xB8\xAD!\" true\n");
  start_with(env, false);
  ASSERT_TRUE(wait_menu("Caf")) << pty_screen(&s);
  EXPECT_EQ(0xE9u, pty_char(&s, 5, 53));
  EXPECT_EQ(0xC9u, pty_char(&s, 6, 50));
  EXPECT_EQ(0xFCu, pty_char(&s, 7, 52));
  EXPECT_EQ(0xDFu, pty_char(&s, 7, 53));
  // 中 is not in Latin-1: ? and a blank for its two columns, then the rest in place.
  EXPECT_EQ('?', pty_char(&s, 8, 50));
  EXPECT_EQ(' ', pty_char(&s, 8, 51));
  EXPECT_EQ('!', pty_char(&s, 8, 52));
  EXPECT_EQ(std::string::npos, s.output.find("\xC3")) << "no UTF-8 byte";
  pty_send(&s, "\xE9");  // é
  EXPECT_TRUE(bar_on(6)) << pty_screen(&s);
  EXPECT_EQ(0, s.bells);
  escape_ends_cleanly();
}
