// The mouse at the menu on a real (pseudo) terminal: clicks and the wheel as the emulated
// terminal reports them, reporting on only while the menu waits, never in a child, and off on
// every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "listed_bytes.h"
#include "shell_session.h"

namespace {

constexpr char menu_text[] =
    "5 \"Alpha\" \"scripted_child a\"\n6 \"Beta\" \"scripted_child b\"\n"
    "7 \"Gamma\" \"scripted_child c\"\n";
constexpr char reporting_on[] = "\x1b[?1000h\x1b[?1006h";
constexpr char reporting_off[] = "\x1b[?1006l\x1b[?1000l";
// What the way out sends: every mouse mode a program may have left, turned off.
constexpr char every_mode_off[] =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";

// True when out asks for any kind of mouse report (button, drag or motion).
bool asks_for_reports(const std::string& out) {
  for (const char* mode : {"1000h", "1002h", "1003h", "1000;", ";1000h"})
    if (out.find(mode) != std::string::npos) return true;
  return false;
}

struct MouseEndToEnd : ShellSession {
  void SetUp() override {
    ShellSession::SetUp();
    write_menu(menu_text, "c 1 0 readline\n");
  }

  void start(const std::vector<std::string>& env = {},
             std::vector<std::string> args = {"menu.asc"}) {
    pty_options o = options(std::move(args));
    o.env.insert(o.env.end(), env.begin(), env.end());
    ShellSession::start(o);
  }

  // Until the bar sits on this row (menu rows start at 5), in the default colours.
  bool bar_on(int row) {
    return pty_wait_until(&s, [&] {
      for (int r = 5; r <= 7; ++r)
        if (pty_attr(&s, r, 50) != (r == row ? 0x70 : 0x07)) return false;
      return true;
    });
  }
  // Until the menu is up and the terminal reports clicks.
  bool menu_takes_clicks() {
    return wait_menu("Alpha") && pty_wait_until(&s, [&] { return s.mouse != 0; });
  }
  // The last mouse mode string the terminal received turns reporting off (alone or with the
  // other modes).
  bool last_mode_is_off() const {
    size_t on = s.output.rfind(reporting_on), off = std::string::npos;
    for (const char* text : {reporting_off, every_mode_off}) {
      size_t at = s.output.rfind(text);
      if (at != std::string::npos && (off == std::string::npos || at > off)) off = at;
    }
    return off != std::string::npos && (on == std::string::npos || on < off);
  }
};

}  // namespace

TEST_F(MouseEndToEnd, ClickMovesTheBarASecondClickRunsItAndTheChildSeesNoReport) {
  start();
  ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
  EXPECT_EQ(VTERM_PROP_MOUSE_CLICK, s.mouse) << "clicks only, no motion";
  pty_click(&s, 7, 52);
  ASSERT_TRUE(bar_on(7)) << pty_screen(&s);
  pty_click(&s, 7, 52);
  ASSERT_TRUE(wait_log("c [-e0")) << log();
  ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }));
  // Everything the shell sent before the child ran has arrived: reporting was turned off.
  EXPECT_EQ(0, s.mouse);
  EXPECT_TRUE(last_mode_is_off());
  // A click now is the terminal's own business: nothing reaches the child's first read.
  pty_click(&s, 7, 52);
  pty_wheel(&s, 6, 50, true);
  pty_send(&s, "typed\r");
  EXPECT_TRUE(wait_log("c: read=typed\n")) << "the child read more: " << log();
  // Back at the menu the bar starts on the first label and clicks count again.
  ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
  pty_click(&s, 6, 50);
  EXPECT_TRUE(bar_on(6));
  escape_ends_cleanly();
}

TEST_F(MouseEndToEnd, ClicksMapTheSameOnAnEightyByTwentyFourWindow) {
  pty_options o = options();
  o.rows = 24;
  ShellSession::start(o);
  ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
  pty_click(&s, 7, 50);
  ASSERT_TRUE(bar_on(7)) << pty_screen(&s);
  pty_click(&s, 7, 54);
  EXPECT_TRUE(wait_log("c [-e0")) << log();
}

TEST_F(MouseEndToEnd, ReportsRightAfterTheRunningClickAreDroppedAndKeysKept) {
  start();
  ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
  pty_click(&s, 7, 50);
  ASSERT_TRUE(bar_on(7));
  // The click that runs Gamma, then at once more reports than the shell reads in one go and a
  // Down typed ahead: the reports must reach neither the child nor the menu after it (the
  // wheel would move the bar), the Down must reach the menu.
  std::string burst = "\x1b[<0;51;8M\x1b[<0;51;8m";
  for (int i = 0; i < 60; ++i) burst += "\x1b[<65;51;8M\x1b[<0;51;8M";
  pty_send(&s, burst + "\x1b[B");
  ASSERT_TRUE(wait_log("c [-e0")) << log();
  ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }));
  pty_send(&s, "typed\r");
  EXPECT_TRUE(wait_log("c: read=typed\n")) << "the child read more: " << log();
  ASSERT_TRUE(wait_menu("Beta", 6)) << "the Down typed ahead was lost: " << pty_screen(&s);
  escape_ends_cleanly();
}

TEST_F(MouseEndToEnd, WheelMovesTheBarAndWraps) {
  start();
  ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
  static const struct {
    bool down;
    int row;
  } steps[] = {{false, 7}, {false, 6}, {true, 7}, {true, 5}, {true, 6}};
  for (const auto& step : steps) {
    pty_wheel(&s, 20, 10, step.down);  // anywhere on the screen
    EXPECT_TRUE(bar_on(step.row)) << (step.down ? "down to " : "up to ") << step.row;
  }
  // Clicks beside a label, on the title, with the middle button: nothing moves.
  pty_click(&s, 5, 49);
  pty_click(&s, 7, 55);
  pty_click(&s, 3, 50);
  pty_click(&s, 5, 50, 2);
  pty_click(&s, 5, 50, 3);
  pty_send(&s, "\x1b[<0;51;7");  // a cut-off report, then a key: the key still counts
  pty_send(&s, "\x1bOB");
  EXPECT_TRUE(bar_on(7));
  escape_ends_cleanly();
}

TEST_F(MouseEndToEnd, ClicksOverTheTooSmallNoticeDoNothing) {
  start();
  ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
  pty_resize(&s, 20, 70);
  ASSERT_TRUE(pty_wait_text(&s, "terminal too small")) << pty_screen(&s);
  pty_wheel(&s, 10, 10, true);
  pty_click(&s, 7, 50);
  pty_click(&s, 7, 50);
  // A key over the notice beeps: once heard, the clicks before it have been read, in silence.
  pty_send(&s, "\x1b[B");
  ASSERT_TRUE(pty_wait_until(&s, [&] { return s.bells == 1; }));
  pty_resize(&s, 30, 100);
  ASSERT_TRUE(pty_wait_text(&s, "Gamma")) << pty_screen(&s);
  EXPECT_TRUE(bar_on(5)) << pty_screen(&s);
  EXPECT_EQ(1, s.bells);
  EXPECT_EQ("", log()) << "a click over the notice ran an item";
  escape_ends_cleanly();
}

TEST_F(MouseEndToEnd, ReportingIsOffDuringThePictureAndOnlyOnAtTheMenu) {
  start();
  ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
  size_t first_on = s.output.find(reporting_on);
  size_t label = s.output.find("Gamma");
  ASSERT_NE(std::string::npos, label);
  EXPECT_GT(first_on, label) << "reporting came on before the menu was drawn";
  // Suspending gives the terminal back without reporting; the redrawn menu takes clicks again.
  size_t mark = s.output.size();
  pty_send(&s, "\x1a");
  ASSERT_TRUE(pty_wait_until(&s, [&] {
    size_t off = s.output.find(reporting_off, mark);
    return off != std::string::npos && s.output.find(reporting_on, off) != std::string::npos;
  })) << "no off and on again around the stop";
  pty_click(&s, 6, 50);
  EXPECT_TRUE(bar_on(6));
  escape_ends_cleanly();
}

TEST_F(MouseEndToEnd, OnlyWhereTheTerminalHasItAndTheUserWantsIt) {
  static const struct {
    const char* name;
    std::vector<std::string> env, args;
    bool on;
  } cases[] = {
      {"xterm", {}, {"menu.asc"}, true},
      {"tmux", {"TERM=tmux-256color"}, {"menu.asc"}, true},
      {"tmux with TERM=screen",
       {"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0"},
       {"menu.asc"},
       true},
      // GNU screen keeps a lone Escape while reports are on: none are asked for there.
      {"GNU screen", {"TERM=screen", "STY=1234.pts-0.host"}, {"menu.asc"}, false},
      {"a screen TERM through ssh", {"TERM=screen"}, {"menu.asc"}, false},
      {"xterm inside GNU screen", {"STY=1234.pts-0.host"}, {"menu.asc"}, false},
      // Only terminfo says whether there is a mouse, never the name.
      {"xterm-vt52", {"TERM=xterm-vt52"}, {"menu.asc"}, false},
      {"an xterm terminfo does not know", {"TERM=xterm-unknown-kind"}, {"menu.asc"}, false},
      {"-M", {}, {"-M", "menu.asc"}, false},
      {"-m in a word with a colour", {}, {"-mF7", "menu.asc"}, false},
      {"VURUDOZA_MOUSE=0", {"VURUDOZA_MOUSE=0"}, {"menu.asc"}, false},
      {"VURUDOZA_MOUSE=1", {"VURUDOZA_MOUSE=1"}, {"menu.asc"}, true},
      {"vt100", {"TERM=vt100"}, {"menu.asc"}, false},
      {"the Linux console", {"TERM=linux"}, {"menu.asc"}, false},
      {"an unknown terminal", {"TERM=no-such-terminal"}, {"menu.asc"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.env, c.args);
    // The label in what was written, not on the emulated screen: the emulator does not place
    // the cursor as a VT52 is told to, and where the text lands would depend on the pacing.
    ASSERT_TRUE(pty_wait_until(&s, [&] { return s.output.find("Gamma") != std::string::npos; }))
        << pty_screen(&s);
    ASSERT_TRUE(pty_wait_until(&s, [&] { return !terminal_cooked(s); }));
    if (c.on) {
      EXPECT_TRUE(pty_wait_until(&s, [&] { return s.mouse != 0; }));
      escape_ends_cleanly();
      continue;
    }
    // Without reporting a terminal sends no reports; one that comes all the same is dropped,
    // in either form (the letters of an old-form report would beep).
    pty_send(&s, "\x1b[<0;51;7M\x1b[<0;51;7m\x1b[M S'\x1b[M#S'");
    escape_ends_cleanly();
    EXPECT_FALSE(asks_for_reports(s.output)) << "reports were asked for";
    EXPECT_EQ(0, s.bells) << "a report leaked as keys";
  }
}

// A child that leaves drag and motion reporting on, in another encoding: after it, and at the
// end, every mouse mode is turned off where the terminal understands them (terminfo names a
// mouse), also where the menu takes no clicks; nothing of the kind goes to one that does not.
TEST_F(MouseEndToEnd, ModesAChildLeftAreTurnedOffAfterItAndAtTheEnd) {
  static const struct {
    const char* name;
    std::vector<std::string> env, args;
    bool understood;
  } cases[] = {
      {"xterm", {}, {"menu.asc"}, true},
      {"-M", {}, {"-M", "menu.asc"}, true},
      {"GNU screen", {"TERM=screen", "STY=1234.pts-0.host"}, {"menu.asc"}, true},
      {"vt100", {"TERM=vt100"}, {"menu.asc"}, false},
  };
  const char* const modes_off[] = {"\x1b[?1002l", "\x1b[?1003l", "\x1b[?1005l", "\x1b[?1015l"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(log_path.c_str());
    write_menu("150 \"Mess\" \"mode_leaver mouse\"\n");
    start(c.env, c.args);
    ASSERT_TRUE(wait_menu("Mess")) << pty_screen(&s);
    pty_send(&s, "\r");
    ASSERT_TRUE(wait_log("mode_leaver mouse\n")) << log();
    ASSERT_TRUE(
        pty_wait_until(&s, [&] { return s.output.find("\x1b[?1015h") != std::string::npos; }));
    size_t child = s.output.find("\x1b[?1015h");
    ASSERT_TRUE(wait_menu("Mess")) << pty_screen(&s);
    std::string after = s.output.substr(child);
    size_t mark = s.output.size();
    if (c.understood) {
      escape_ends_cleanly();
    } else {  // the emulated terminal keeps what the child turned on: vt100 has no such modes
      pty_send(&s, "\x1b");
      ASSERT_TRUE(pty_wait_exit(&s));
      EXPECT_EQ(0, pty_exit_code(&s));
    }
    std::string end = s.output.substr(mark);
    for (const char* off : modes_off) {
      EXPECT_EQ(c.understood, after.find(off) != std::string::npos) << "after the child: " << off;
      EXPECT_EQ(c.understood, end.find(off) != std::string::npos) << "at the end: " << off;
    }
  }
}

TEST_F(MouseEndToEnd, EveryWayOutTurnsReportingOff) {
  static const struct {
    const char* name;
    int sig;  // 0: Escape
  } cases[] = {{"Escape", 0},        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},  {"SIGINT", SIGINT},
               {"SIGQUIT", SIGQUIT}, {"a crash", SIGSEGV}, {"SIGABRT", SIGABRT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
    if (c.sig == 0) {
      escape_ends_cleanly();
    } else {
      kill(s.pid, c.sig);
      expect_ended_by(c.sig);
    }
    EXPECT_TRUE(last_mode_is_off());
  }
}

// However long the entry's own text for reports off (XM), every way out sends it whole and then
// every mode off: nothing is cut to a buffer's size, so no mode stays on behind a broken sequence.
TEST_F(MouseEndToEnd, ALongOffTextOfTheEntryIsSentWhole) {
  std::string terminfo = make_temp_dir();
  ASSERT_FALSE(terminfo.empty());
  // Reports off by a 104-byte text: the mode numbers 1001 to 1013, each turned off on its own.
  std::string off, sent_off;
  for (int mode = 1001; mode <= 1013; ++mode) {
    off += "\\E[?" + std::to_string(mode) + "l";
    sent_off += "\x1b[?" + std::to_string(mode) + "l";
  }
  std::string source =
      "xterm-longoff|xterm with a long text for reports off,\n"
      "\tXM=%?%p1%{1}%=%t\\E[?1000h\\E[?1006h%e" +
      off + "%;,\n\tuse=xterm,\n";
  ASSERT_TRUE(compile_entries(terminfo, source));
  ASSERT_EQ(104u, sent_off.size());
  for (int sig : {0, SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(sig);
    start({"TERMINFO=" + terminfo, "TERM=xterm-longoff"});
    ASSERT_TRUE(menu_takes_clicks()) << pty_screen(&s);
    if (sig == 0) {
      escape_ends_cleanly();
    } else {
      kill(s.pid, sig);
      expect_ended_by(sig);
    }
    EXPECT_NE(std::string::npos, s.output.find(sent_off + every_mode_off))
        << escaped_bytes(s.output);
  }
  remove_tree(terminfo);
}
