// Which terminals the menu asks for click reports, and what turns every mouse mode off.
#include "term/mouse_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char modes_off[] = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";

}  // namespace

// Terminfo alone says whether there is a mouse; GNU screen, which holds a lone Escape while
// reports are on, and the Linux console never get reports.
TEST(MouseMode, ReportsOnlyWhereTerminfoHasAMouseAndEscapeGetsThrough) {
  static const struct {
    const char* term;
    bool terminfo_mouse;
    const char* sty;
    const char* tmux;
    int supported;
  } cases[] = {
      {"xterm-256color", true, nullptr, nullptr, 1},
      {"xterm-vt52", false, nullptr, nullptr, 0},  // the name says xterm, terminfo says no mouse
      {"rxvt-unknown", false, nullptr, nullptr, 0},
      {"tmux-256color", true, nullptr, "/tmp/tmux-0/default,9,0", 1},
      {"tmux-256color", true, nullptr, nullptr, 1},
      {"screen", true, nullptr, "/tmp/tmux-0/default,9,0", 1},  // tmux's TERM=screen
      {"screen", true, "99.pts-1.host", nullptr, 0},            // GNU screen
      {"screen.xterm-256color", true, "99.pts-1.host", nullptr, 0},
      {"screen", true, nullptr, nullptr, 0},  // through ssh from GNU screen: no STY
      {"screen", true, "", nullptr, 0},
      {"xterm-256color", true, "99.pts-1.host", nullptr, 0},  // GNU screen with another TERM
      {"screen", true, "99.pts-1.host", "/tmp/tmux-0/default,9,0", 0},  // one inside the other
      {"linux", true, nullptr, nullptr, 0},
      {"", true, nullptr, nullptr, 0},
      {nullptr, true, nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.term ? c.term : "(unset)") << " STY=" << (c.sty ? c.sty : "-")
                 << " TMUX=" << (c.tmux ? c.tmux : "-"));
    EXPECT_EQ(c.supported, mouse_supported(c.term, c.terminfo_mouse, c.sty, c.tmux));
  }
}

// The reset is the entry's own XM with reports off, then every mode a program may leave on;
// nothing where terminfo names no mouse.
TEST(MouseMode, ResetOfEveryModeWhereTheTerminalUnderstandsIt) {
  term_caps xterm = term_caps_ansi(), screen = xterm, vt100 = xterm;
  xterm.mouse = screen.mouse = true;
  xterm.mouse_xm_off = "\x1b[?1006;1000l";
  EXPECT_EQ(std::string("\x1b[?1006;1000l") + modes_off, mouse_reset_for(xterm));
  EXPECT_EQ(modes_off, mouse_reset_for(screen));
  EXPECT_EQ("", mouse_reset_for(vt100));
}

// At the menu only the modes it asked for are turned off; on the way out (always) every one the
// terminal understands, also where reports were never asked for (GNU screen, -M).
TEST(MouseMode, OffAlwaysTurnsEveryModeOff) {
  static const struct {
    const char* name;
    bool supported, wanted, on, always;
    std::string reset;
    const char* out;
    int was;
  } cases[] = {
      {"on at the menu", true, true, true, false, modes_off, "\x1b[?1006l\x1b[?1000l", 1},
      {"off at the menu", true, true, false, false, modes_off, "", 0},
      {"on, the way out", true, true, true, true, modes_off, modes_off, 1},
      {"never asked (GNU screen)", false, true, false, true, modes_off, modes_off, 0},
      {"turned off by the user", true, false, false, true, modes_off, modes_off, 0},
      {"no mouse in terminfo", false, true, false, true, "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mouse_state m;
    mouse_open(&m, c.supported, c.reset);
    m.wanted = c.wanted;
    m.on = c.on;
    std::string out;
    EXPECT_EQ(c.was, mouse_put_off(&m, &out, c.always));
    EXPECT_EQ(c.out, out);
    EXPECT_FALSE(m.on);
  }
}
