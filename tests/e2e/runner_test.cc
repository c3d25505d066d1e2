// The whole shell in a pseudo-terminal: a chosen item's program reads a line in cooked mode,
// and the menu comes back in raw mode; at the end the terminal is as it was found.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "shell_session.h"

namespace {

using RunnerEndToEnd = ShellSession;

TEST_F(RunnerEndToEnd, ChildReadsACookedLineAndTheMenuComesBackRaw) {
  write_menu("5 \"Reader\" \"scripted_child r\"\n0 \"Quit\"\n", "r 1 0 readline\n");
  start();
  ASSERT_TRUE(pty_wait_text(&s, "Reader"));
  ASSERT_TRUE(pty_wait_until(&s, [&] { return !terminal_cooked(s); })) << "menu not in raw mode";

  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }))
      << "child did not get cooked mode";
  ASSERT_TRUE(pty_wait_gone(&s, "Reader")) << "screen still shows the menu";
  pty_send(&s, "hello world");
  EXPECT_TRUE(pty_wait_text(&s, "hello world")) << "the terminal did not echo";
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_text(&s, "Reader")) << pty_screen(&s);
  EXPECT_TRUE(pty_wait_until(&s, [&] { return !terminal_cooked(s); }))
      << "menu back without raw mode";
  EXPECT_NE(std::string::npos, log().find("r [-e0")) << log();
  EXPECT_NE(std::string::npos, log().find("r: read=hello world")) << log();

  pty_send(&s, "\x1b");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(0, pty_exit_code(&s)) << s.output.substr(s.output.size() > 3000 ? s.output.size() - 3000
                                                                            : 0);
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
  EXPECT_EQ((std::vector<std::string>{"log", "menu.asc", "plan"}), list_dir(dir))
      << "exchange file left behind";
}

// Nothing is drawn between the runs of one choice: the program reached by a hand-over finds the
// screen as the one before it left it.
TEST_F(RunnerEndToEnd, HandOverLeavesThePreviousProgramsScreen) {
  write_menu("5 \"Marker\" \"scripted_child a\"\n7 \"Reader\" \"scripted_child b\"\n",
             "a 1 7 say FIRST-MARK\nb 1 0 readline\n");
  start();
  ASSERT_TRUE(pty_wait_text(&s, "Marker"));
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("b [-e1"));
  ASSERT_TRUE(pty_wait_until(&s, [&] { return terminal_cooked(s); }));
  pty_pump(&s, 100);
  EXPECT_NE(std::string::npos, pty_screen(&s).find("FIRST-MARK")) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_text(&s, "Marker"));
  pty_send(&s, "\x1b");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(0, pty_exit_code(&s));
}

// Within one choice a program is run from where it was first found; a new choice looks it up
// afresh. The program puts another of its name earlier along PATH during its first run.
TEST_F(RunnerEndToEnd, ANewChoiceLooksTheProgramUpAfresh) {
  const std::string early = dir + "/early", late = dir + "/late";
  ASSERT_EQ(0, mkdir(early.c_str(), 0755));
  ASSERT_EQ(0, mkdir(late.c_str(), 0755));
  write_file(late + "/tool",
             "#!/bin/sh\necho late >> \"$VZ_CHILD_LOG\"\n"
             "[ -e " +
                 early +
                 "/tool ] && exit 0\n"
                 "printf '#!/bin/sh\\necho early >> \"$VZ_CHILD_LOG\"\\n' > " +
                 early +
                 "/tool\n"
                 "chmod 755 " +
                 early + "/tool\nexit 5\n");
  ASSERT_EQ(0, chmod((late + "/tool").c_str(), 0755));
  write_menu("5 \"Tool\" tool\n0 \"Quit\"\n");
  pty_options o = options();
  o.env.push_back("PATH=" + early + ":" + late + ":/usr/bin:/bin");
  start(o);
  ASSERT_TRUE(wait_menu("Tool"));
  // Its own id: the same item runs again within the same choice.
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("late\nlate\n")) << log();
  ASSERT_TRUE(wait_menu("Tool"));
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_log("late\nlate\nearly\n")) << log();
  ASSERT_TRUE(wait_menu("Tool"));
  EXPECT_EQ("late\nlate\nearly\n", log());
  escape_ends_cleanly();
}

// An ordinary program given a chain-aware id fails at once on the -e word, and with it a program
// whose exit code names no item: each choice stops after a few runs. What the program wrote
// stays on the screen with a line below it until a key (Escape too) brings the menu back, with
// one bell and a notice of the stop.
TEST_F(RunnerEndToEnd, AProgramThatFailsAtOnceStopsItsChoice) {
  write_menu("1 \"List\" \"ls -l\"\n5 \"Broken\" \"scripted_child a\"\n", "a 1000 2\n");
  start();
  ASSERT_TRUE(wait_menu("List"));
  const struct {
    const char* keys;    // to the item
    const char* answer;  // at the line below the words
    const char* notice;
  } choices[] = {// Escape and Ctrl+C at the line go to the menu, never out of the shell.
                 {"\r", "\x1b", "List: stopped after 3 fast failures (status 2)"},
                 {"\x1b[B\r", "\x03", "Broken: stopped after 3 fast failures (status 2)"}};
  int bells = 0;
  for (const auto& c : choices) {
    SCOPED_TRACE(c.notice);
    pty_send(&s, c.keys);  // ls: unknown option -e, status 2, and there is no item 2
    ASSERT_TRUE(pty_wait_text(&s, "press a key for the menu", 20000)) << pty_screen(&s);
    if (bells == 0) {
      EXPECT_TRUE(pty_wait_text(&s, "ls: invalid option", 100)) << pty_screen(&s);
    }
    EXPECT_FALSE(pty_wait_text(&s, "Velmora", 300)) << "the menu came back over the words";
    EXPECT_EQ(bells, s.bells);
    pty_send(&s, c.answer);
    ASSERT_TRUE(pty_wait_until(&s, [&] { return s.bells == bells + 1; })) << pty_screen(&s);
    ++bells;
    ASSERT_TRUE(wait_menu("List")) << pty_screen(&s);
    EXPECT_NE(std::string::npos, pty_row(&s, 23).find(c.notice)) << pty_screen(&s);
  }
  std::string runs = log();
  size_t count = 0;
  for (size_t at = 0; (at = runs.find("a [-e", at)) != std::string::npos; ++at) ++count;
  EXPECT_GE(count, 3u) << runs;
  EXPECT_LT(count, 1000u) << "stopped by the plan, not by the shell";
  escape_ends_cleanly();
  EXPECT_EQ(2, s.bells);
}

// The shell tells a program whether it runs inside a chain: vurudoza-pause run as a request
// offers to go on, and run as the item chosen from the menu offers the menu.
TEST_F(RunnerEndToEnd, PauseInsideAChainDoesNotPromiseTheMenu) {
  write_menu("5 \"Asker\" \"scripted_child a\"\n100 \"Plain\" \"vurudoza-pause true\"\n",
             "a 1 99 write vurudoza-pause scripted_child r\n");
  pty_options o = options();
  o.env.push_back("VURUDOZA_CHAIN=1");  // from a shell above: never handed on as it is
  o.env.push_back(std::string("PATH=") + VZ_BUILD_DIR ":" + test_programs_dir + ":/usr/bin:/bin");
  start(o);
  ASSERT_TRUE(wait_menu("Asker"));
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_text(&s, "Press Enter to go on")) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_menu("Asker")) << pty_screen(&s);
  EXPECT_NE(std::string::npos, log().find("a [-e3")) << log();
  pty_send(&s, "\x1b[B\r");
  ASSERT_TRUE(pty_wait_text(&s, "Press Enter to return to the menu")) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_menu("Asker")) << pty_screen(&s);
  escape_ends_cleanly();
}

// The example suite's directory listing, run through vurudoza-pause, stays on screen until Enter;
// then the menu comes back.
TEST_F(RunnerEndToEnd, ExampleListingStaysUntilEnter) {
  write_menu(read_file(VZ_SOURCE_DIR "/examples/vurudoza.asc"));
  pty_options o = options();
  o.env.push_back(std::string("PATH=") + VZ_BUILD_DIR ":" VZ_SOURCE_DIR "/examples:/usr/bin:/bin");
  start(o);
  constexpr int bar = 0x70;  // the suite's own bar, black on light grey
  ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 5, 50) == bar; })) << pty_screen(&s);
  pty_send(&s, "d");
  ASSERT_TRUE(pty_wait_until(&s, [&] {
    return pty_row(&s, 8).find("Directory listing") != std::string::npos &&
           pty_attr(&s, 8, 50) == bar;
  })) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_text(&s, "Press Enter to return to the menu")) << pty_screen(&s);
  EXPECT_NE(std::string::npos, pty_screen(&s).find("menu.asc")) << pty_screen(&s);
  EXPECT_FALSE(pty_wait_text(&s, "Velmora", 300)) << "the menu came back over the listing";
  EXPECT_NE(std::string::npos, pty_screen(&s).find("menu.asc")) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_until(&s, [&] { return pty_attr(&s, 5, 50) == bar; })) << pty_screen(&s);
  EXPECT_EQ(std::string::npos, pty_screen(&s).find("Press Enter")) << pty_screen(&s);
  pty_send(&s, "\x1b");
  ASSERT_TRUE(pty_wait_exit(&s));
  EXPECT_EQ(0, pty_exit_code(&s));
  EXPECT_TRUE(pty_same_modes(s.start_modes, s.end_modes));
}

}  // namespace
