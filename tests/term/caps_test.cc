// What the shell takes from real terminfo entries, and the strings it builds from them: looks
// without colour, the way back to the default colours, and a blank screen without clear.
#include "term/caps.h"
#include "term/caps_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "listed_bytes.h"
#include "process_run.h"
#include "pty_harness.h"

namespace {

// TERM set for one scope, and put back after it.
struct term_env {
  std::string saved;
  bool had = false;
  explicit term_env(const char* term) {
    if (const char* was = getenv("TERM")) {
      saved = was;
      had = true;
    }
    setenv("TERM", term, 1);
  }
  ~term_env() {
    if (had)
      setenv("TERM", saved.c_str(), 1);
    else
      unsetenv("TERM");
  }
};

std::string sent(const std::string& cap) {
  std::string out;
  put_cap(&out, cap);
  return out;
}

// Dialects no shipped entry speaks, each a way an entry can lack what the shell relies on.
constexpr char made_entries[] =
    "vz-op|colours given back by op alone,\n"
    "\tcols#80, lines#24, colors#8, pairs#64,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
    "\tsetaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, op=\\E[39;49m,\n"
    "vz-setf|colours in the PC's order only,\n"
    "\tcols#80, lines#24, colors#8, pairs#64,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, sgr0=\\E[m,\n"
    "\tsetf=\\E[61;%p1%dw, setb=\\E[62;%p1%dw,\n"
    "vz-nosgr0|bold and reverse that nothing turns off,\n"
    "\tcols#80, lines#24,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, bold=\\E[1m, rev=\\E[7m,\n"
    "vz-smso|standout that nothing ends,\n"
    "\tcols#80, lines#24,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, smso=\\E[7m,\n"
    "vz-static|standout that reads a static variable,\n"
    "\tcols#80, lines#24,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, sgr0=\\E[m,\n"
    "\tsmso=%gZ%d\\E[7m, rmso=\\E[27m,\n"
    "vz-cuf|a cursor right of its own,\n"
    "\tcols#80, lines#24,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, cuf=\\E[%p1%da, cuf1=\\E[a,\n";

// The hand-made entries in a tree of their own, named by TERMINFO for one scope; the shipped
// ones are still found after it.
struct made_tree {
  std::string dir = make_temp_dir();
  std::string saved;
  bool had = false;
  made_tree() {
    if (const char* was = getenv("TERMINFO")) {
      saved = was;
      had = true;
    }
    EXPECT_TRUE(compile_entries(dir, made_entries));
    setenv("TERMINFO", dir.c_str(), 1);
  }
  ~made_tree() {
    if (had)
      setenv("TERMINFO", saved.c_str(), 1);
    else
      unsetenv("TERMINFO");
    remove_tree(dir);
  }
};

}  // namespace

// One row per entry: what it can do is what the shell does with it.
TEST(TermCaps, EntriesAsLoaded) {
  static const struct {
    const char* term;
    int rc;
    int colours;
    bool last_cell_scrolls;  // am without xenl
    const char* standout;    // the bar without colour
    const char* standout_end;
    bool bold;
    bool clear;
    bool mouse;
    const char* red = nullptr;     // what the ANSI red text colour sends
    const char* bright = nullptr;  // from an unknown look to bright white on blue
    const char* right3 = nullptr;  // three cells to the right
  } cases[] = {
      // Sixteen colours: bright text is a colour of its own, never bold as well.
      {"xterm-256color", caps_loaded, 16, false, "\x1b[7m", "\x1b(B\x1b[m", true, true, true,
       "\x1b[31m", "\x1b(B\x1b[0;97;44m", "\x1b[3C"},
      {"xterm-16color", caps_loaded, 16, false, "\x1b[7m", "\x1b(B\x1b[m", true, true, true,
       "\x1b[31m", "\x1b(B\x1b[0;97;44m"},
      {"xterm", caps_loaded, 8, false, "\x1b[7m", "\x1b(B\x1b[m", true, true, true, "\x1b[31m",
       "\x1b(B\x1b[0;1;37;44m"},
      {"ansi", caps_loaded, 8, true, "\x1b[7m", "\x1b[0;10m", true, true, false},
      {"screen", caps_loaded, 8, false, "\x1b[7m", "\x1b[m\x0f", true, true, true},
      {"vt100", caps_loaded, 0, false, "\x1b[7m", "\x1b[m\x0f", true, true, false},
      // No rev, but a standout pair that turns itself off.
      {"hp2621", caps_loaded, 0, true, "\x1b&dD", "\x1b&d@", false, true, false},
      // Nothing that can be turned off: no looks at all.
      {"adm3a", caps_loaded, 0, true, "", "", false, true, false},
      {"vt52", caps_loaded, 0, false, "", "", false, true, false},
      {"xterm-vt52", caps_loaded, 0, false, "", "", false, true, false},
      {"avatar", caps_loaded, 0, true, "\x16\x01p", "\x16\x01\x07", true, false, false},
      // Its colours, bold and rev depend on what was sent before them: left out. Its standout
      // has no end of its own, but sgr0 ends it.
      {"ctrm", caps_loaded, 0, true, "\x1b&dD", "\x1b&d@", false, true, false},
      // Made by hand. Colours that op alone gives back are still shown, bright text dark.
      {"vz-op", caps_loaded, 8, false, "", "", false, true, false, "\x1b[31m", "\x1b[39;49;37;44m"},
      // setf and setb take the PC's order: red is their 4.
      {"vz-setf", caps_loaded, 8, false, "", "", false, true, false, "\x1b[61;4w"},
      // Without sgr0 nothing turns bold, reverse or a standout without its end off: left out.
      {"vz-nosgr0", caps_loaded, 0, false, "", "", false, true, false},
      {"vz-smso", caps_loaded, 0, false, "", "", false, true, false},
      // What it would send depends on what was sent before: left out, and rev with it.
      {"vz-static", caps_loaded, 0, false, "", "", false, true, false},
      {"vz-cuf", caps_loaded, 0, false, "", "", false, true, false, nullptr, nullptr, "\x1b[3a"},
      // A generic type describes no terminal: the built-in set serves better.
      {"unknown", caps_unknown, 0, false, "", "", false, false, false},
      {"tty33", caps_hardcopy, 0, false, "", "", false, false, false},
      {"lpr", caps_hardcopy, 0, false, "", "", false, false, false},
      {"dumb", caps_no_cursor, 0, false, "", "", false, false, false},
      {"no-such-terminal-anywhere", caps_unknown, 0, false, "", "", false, false, false},
  };
  made_tree made;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    term_env env(c.term);
    term_caps caps;
    int rc = term_caps_load(&caps);
    EXPECT_EQ(c.rc, rc);
    if (rc == caps_loaded) {
      EXPECT_EQ(c.colours, caps.colours);
      EXPECT_EQ(c.last_cell_scrolls, caps.last_cell_scrolls);
      EXPECT_EQ(c.standout, sent(caps.standout));
      EXPECT_EQ(c.standout_end, sent(caps.standout_end));
      EXPECT_EQ(c.bold, !caps.bold.empty());
      EXPECT_EQ(c.clear, !caps.clear.empty());
      EXPECT_EQ(c.mouse, caps.mouse);
      if (c.red) {
        EXPECT_EQ(c.red, sent(caps.setaf[1]));
      }
      std::string out;
      put_attr(&out, caps, -1, 0x1F);
      if (c.bright) {
        EXPECT_EQ(c.bright, out);
      }
      out.clear();
      put_right(&out, caps, 3);
      if (c.right3) {
        EXPECT_EQ(c.right3, out);
      }
    }
  }
}

TEST(TermCaps, PercentEscapesAreWorkedOut) {
  term_env env("f100");
  term_caps caps;
  ASSERT_EQ(caps_loaded, term_caps_load(&caps));
  EXPECT_EQ("\x1b%", sent(caps.smacs));
}

// Without colour the colours the screen was cleared in are plain and any other stands out; where
// nothing stands out, everything is plain. With colour each attribute is its own.
TEST(TermCaps, LooksWithAndWithoutColour) {
  term_caps colour = term_caps_ansi(), mono = term_caps_ansi(), bare = term_caps_ansi();
  mono.colours = bare.colours = 0;
  bare.standout.clear();
  static const struct {
    int attr, cleared, colour, mono, bare;
  } cases[] = {
      {0x07, 0x07, 0x07, attr_default, attr_default},
      {0x70, 0x07, 0x70, attr_standout, attr_default},  // the default bar
      {0x1E, 0x1E, 0x1E, attr_default, attr_default},   // yellow on blue items
      {0x69, 0x1E, 0x69, attr_standout, attr_default},  // and their bar
      {0x0F, 0x07, 0x0F, attr_standout, attr_default},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.attr << " cleared " << c.cleared);
    EXPECT_EQ(c.colour, caps_look(colour, c.attr, c.cleared));
    EXPECT_EQ(c.mono, caps_look(mono, c.attr, c.cleared));
    EXPECT_EQ(c.bare, caps_look(bare, c.attr, c.cleared));
  }
}

// From one look to the next with the strings each kind of entry has.
TEST(TermCaps, LookChangesUseOnlyWhatTheEntryHas) {
  term_caps ansi = term_caps_ansi();
  term_caps mono = ansi;
  mono.colours = 0;
  term_caps pair = mono;  // a standout pair instead of rev, as hp2621 has
  pair.standout = "\x1b&dD";
  pair.standout_end = "\x1b&d@";
  term_caps no_sgr0 = ansi;  // colours given back by op; no bold, which only sgr0 turns off
  no_sgr0.sgr0.clear();
  no_sgr0.bold.clear();
  no_sgr0.standout.clear();
  no_sgr0.standout_end.clear();
  no_sgr0.op = "\x1b[39;49m";
  static const struct {
    const term_caps* caps;
    const char* name;
    int from, to;
    const char* out;
  } cases[] = {
      {&ansi, "ansi", -1, 0x07, "\x1b[0;37;40m"},
      {&ansi, "ansi", 0x0F, 0x07, "\x1b[0;37;40m"},  // bold off takes a reset
      {&ansi, "ansi", attr_default, 0x1E, "\x1b[1;33;44m"},
      {&ansi, "ansi", 0x1E, attr_default, "\x1b[m"},
      {&mono, "mono", attr_default, attr_standout, "\x1b[7m"},
      {&mono, "mono", attr_standout, attr_default, "\x1b[m"},
      {&mono, "mono", -1, attr_standout, "\x1b[0;7m"},
      {&pair, "pair", attr_default, attr_standout, "\x1b&dD"},
      {&pair, "pair", attr_standout, attr_default, "\x1b&d@"},
      {&no_sgr0, "no sgr0", -1, 0x1F, "\x1b[39;49;37;44m"},  // bright text shows dark
      {&no_sgr0, "no sgr0", 0x1F, attr_default, "\x1b[39;49m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << std::hex << c.from << " -> " << c.to);
    std::string out;
    put_attr(&out, *c.caps, c.from, c.to);
    EXPECT_EQ(c.out, out);
  }
}

// A scribbled screen blanked by whatever the entry has: clear, ed from home, el on each row, or
// blanks (the bottom-right cell left alone where writing it would scroll). The cursor ends home.
TEST(TermCaps, ClearWithWhatTheEntryHas) {
  static const struct {
    const char* name;
    bool clear, ed, el, scrolls;
    size_t longest;
    long blanks;  // spaces sent, -1 for any
  } cases[] = {
      {"clear", true, true, true, false, 10, 0},
      {"ed", false, true, true, false, 12, 0},
      {"el", false, false, true, false, 25 * 12 + 10, 0},
      {"blanks", false, false, false, false, 25 * 88, 80 * 25},
      {"blanks, last cell scrolls", false, false, false, true, 25 * 88, 80 * 25 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    term_caps caps = term_caps_ansi();
    if (!c.clear) caps.clear.clear();
    if (!c.ed) caps.ed.clear();
    if (!c.el) caps.el.clear();
    caps.last_cell_scrolls = c.scrolls;
    pty_session screen;
    pty_screen_only(&screen, 25, 80);
    pty_feed(&screen, "\x1b[H" + std::string(80 * 25 - 1, '#') + "\x1b[10;10H");
    std::string out;
    put_clear(&out, caps, 25, 80);
    EXPECT_LE(out.size(), c.longest);
    EXPECT_EQ(c.blanks, std::count(out.begin(), out.end(), ' '));
    pty_feed(&screen, out);
    std::string all;
    for (int row = 0; row < 25; ++row) all += pty_row(&screen, row);
    EXPECT_EQ(std::string(80 * 25, ' '), all);
    int row = -1, col = -1;
    pty_cursor(&screen, &row, &col);
    EXPECT_EQ(0, row);
    EXPECT_EQ(0, col);
    EXPECT_EQ(!c.clear && !c.ed, !can_erase_screen(caps));
  }
}

TEST(TermCaps, PaddingIsDroppedAndUnknownTerminalFails) {
  std::string out;
  put_cap(&out, "\x1b[m$<2>\x0f");
  EXPECT_EQ("\x1b[m\x0f", out);
  const char* was = getenv("TERM");
  std::string saved = was ? was : "";
  setenv("TERM", "no-such-terminal-anywhere", 1);
  term_caps caps;
  EXPECT_EQ(caps_unknown, term_caps_load(&caps));
  unsetenv("TERM");
  EXPECT_EQ(caps_unknown, term_caps_load(&caps));
  setenv("TERM", "dumb", 1);
  EXPECT_EQ(caps_no_cursor, term_caps_load(&caps));
  // A generic type is unknown while it lists no screen; one that lists a screen with no way to
  // place the cursor cannot show the grid.
  setenv("TERM", "unknown", 1);
  EXPECT_EQ(caps_unknown, term_caps_load(&caps));
  setenv("TERM", "ibm327x", 1);
  EXPECT_EQ(caps_no_cursor, term_caps_load(&caps));
  if (was) {
    setenv("TERM", saved.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

// Cursor moves come out as the terminal's own strings spell them, whether formatted directly
// (the ANSI form) or by terminfo (anything else, padding dropped).
TEST(TermCaps, CursorMovesAsTheTerminalSpellsThem) {
  struct move_case {
    const char* term;
    bool direct;
    int row, col, right;
    const char* move;
    const char* moved_right;
  };
  const move_case cases[] = {
      {"xterm", true, 0, 0, 1, "\x1b[1;1H", "\x1b[1C"},
      {"xterm", true, 24, 79, 12, "\x1b[25;80H", "\x1b[12C"},
      {"xterm", true, 9, 10, 100, "\x1b[10;11H", "\x1b[100C"},
      {"vt100", false, 2, 3, 7, "\x1b[3;4H", "\x1b[7C"},
      // Without cuf, cuf1 again and again: never the ANSI string the entry lacks.
      {"vt52", false, 24, 79, 3, "\x1bY8o",
       "\x1b"
       "C\x1b"
       "C\x1b"
       "C"},
      {"hp2621", false, 2, 3, 2, "\x1b&a3c2Y",
       "\x1b"
       "C\x1b"
       "C"},
      {"adm3a", false, 0, 1, 2, "\x1b= !", "\f\f"},
      // Without cup, the row address and then the column address.
      {"hp2640a", false, 2, 3, 2, "\x1b&a2Y\x1b&a3C",
       "\x1b"
       "C\x1b"
       "C"},
  };
  const char* was = getenv("TERM");
  std::string saved = was ? was : "";
  for (const move_case& m : cases) {
    SCOPED_TRACE(testing::Message() << m.term << " " << m.row << "," << m.col);
    setenv("TERM", m.term, 1);
    term_caps caps;
    ASSERT_EQ(0, term_caps_load(&caps));
    EXPECT_EQ(m.direct, caps.cup_ansi);
    std::string move, right;
    put_move(&move, caps, m.row, m.col);
    put_right(&right, caps, m.right);
    EXPECT_EQ(m.move, move);
    EXPECT_EQ(m.moved_right, right);
  }
  term_caps builtin = term_caps_ansi();
  std::string move;
  put_move(&move, builtin, 24, 79);
  EXPECT_EQ("\x1b[25;80H", move);
  if (was)
    setenv("TERM", saved.c_str(), 1);
  else
    unsetenv("TERM");
}
