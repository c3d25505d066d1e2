// vurudoza-check against fixture menus: the report, and its exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "process_run.h"
#include "test_locale.h"

namespace {

// Runs the built checker as a separate process, on fixture menus or on menus written into a
// temporary directory, and judges it by its exit status, its error text and its report. The
// helpers pick the warning and note lines out of a report, and most tests compare those lists
// whole, so an extra, missing or reordered line fails as surely as a wrong one. Tables of cases
// pair a menu with the lines it should give. The current directory, PATH and file modes are part
// of the input, because they decide which program a menu word names.
const std::string check_binary = VZ_BUILD_DIR "/vurudoza-check";
const std::string fixtures = VZ_SOURCE_DIR "/tests/tools/fixtures";

// Starts the checker in cwd with args after its own name. The default PATH names a directory meant
// not to exist, so a bare program word can be found only in cwd unless a test passes a PATH of its
// own; that keeps the results apart from what the machine has installed.
process_result check(const std::vector<std::string>& args, const std::string& cwd = fixtures,
                     const std::string& path = "/nonexistent") {
  std::vector<std::string> argv = {check_binary};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, cwd, {"PATH=" + path});
}

// The lines of a report that begin with mark, without it.
std::vector<std::string> lines_marked(const std::string& out, const std::string& mark) {
  std::vector<std::string> found;
  // The mark must follow a newline, so the same words in the middle of a line do not count. A mark
  // on the very first line would be missed too, which does no harm as a report opens with the
  // menu's name.
  for (size_t at = 0; (at = out.find("\n" + mark, at)) != std::string::npos;) {
    size_t end = out.find('\n', at + 1);
    // Here at is the newline before the mark, so the text starts at + 1 + mark.size(). In
    // "m\nnote: x\n" the newline is at 1 and the next at 9: the text starts at 8 and is 9 - 1 - 1
    // - 6 = 1 character long.
    found.push_back(out.substr(at + 1 + mark.size(), end - at - 1 - mark.size()));
    // Goes on from the closing newline itself, not from the character after it: that newline is
    // also the one in front of the next line, and stepping over it would lose the second of two
    // marked lines in a row.
    at = end;
  }
  return found;
}

std::vector<std::string> warnings_of(const std::string& out) {
  return lines_marked(out, "warning: ");
}

std::vector<std::string> notes_of(const std::string& out) {
  return lines_marked(out, "note: ");
}

// The menu, checked in dir, gives these warnings and the status that goes with them.
void expect_warnings(const std::string& dir, const std::string& menu,
                     const std::vector<std::string>& warnings) {
  SCOPED_TRACE(menu);
  write_file(dir + "/m.asc", menu);
  process_result r = check({"m.asc"}, dir);
  // Once a menu is accepted, the status tells only whether there were warnings: 1 with at least
  // one, 0 with none. Notes do not raise it.
  EXPECT_EQ(warnings.empty() ? 0 : 1, r.status) << r.err;
  EXPECT_EQ(warnings, warnings_of(r.out)) << r.out;
}

}  // namespace

TEST(MenuCheck, ReportsEveryLineAndTheWarnings) {
  process_result r = check({"problems.asc"});
  EXPECT_EQ(1, r.status) << r.err;
  EXPECT_EQ(
      "problems.asc\n"
      "   1: colour    text colour 3\n"
      "   2: colour    background colour 3\n"
      "   3: skipped   text colour 22 is out of range 0-15\n"
      "   4: skipped   colour directive with unknown word \"BORDER\"\n"
      "   5: skipped   blank line\n"
      "   6: skipped   one word only\n"
      "   7: skipped   id 300 is out of range 0-255\n"
      "   8: item      id 1 \"A label that is far to\" chain-aware: \"prog.bat\"\n"
      "   9: item      id 7 \"Games\" chain-aware: \"/nonexistent/games\"\n"
      "  10: item      id 7 \"Golf\" chain-aware: \"golf\"\n"
      "  11: item      id 2 \"\xC3\xA9t\xC3\xA9\" chain-aware: \"x\"\n"
      "  12: item      id 0 \"Quit\" quit\n"
      "  13: item      id 99 \"Ninety\" chain-aware: \"ninety\"\n"
      "  14: item      id 100 \"Hundred\" plain: \"hundred\"\n"
      "  15: item      id 101 \"\xC3\x89"
      "cole\" plain: \"x\xC3\xA9\"\n"
      "  16: item      id 102 \" Spaced\" plain: \"x\"\n"
      "9 item(s)\n"
      "warning: line 3: text colour 22 is out of range 0-15, so the directive changes nothing\n"
      "warning: line 4: colour directive with unknown word \"BORDER\" changes nothing; the words "
      "are FOREGRND, BACKGRND and HIGHLITE, each of which may be shortened\n"
      "warning: line 8: label cut at 22 columns, shown as \"A label that is far to\"\n"
      "warning: id 7 is on lines 9, 10: a hand-over to 7 reaches the first of them after the "
      "item that hands over\n"
      "warning: line 8: id 1 is a status programs commonly fail with: a chain-aware program that "
      "fails with 1 runs this item, and this item's own program, failing so, runs again at once, "
      "over and over until Ctrl+C; give it another id\n"
      "warning: line 11: id 2 is a status programs commonly fail with: a chain-aware program that "
      "fails with 2 runs this item, and this item's own program, failing so, runs again at once, "
      "over and over until Ctrl+C; give it another id\n"
      "warning: line 16: label \" Spaced\" starts with a character the letter search cannot "
      "find\n"
      "warning: line 8: program word \"prog.bat\" loses its extension: the shell runs \"prog\" "
      "instead, which cannot be found; run it through a wrapper or a symbolic link whose name has "
      "no dot\n"
      "warning: line 8: program \"prog\" cannot be found or run now\n"
      "warning: line 9: program \"/nonexistent/games\" cannot be found or run now\n"
      "warning: line 10: program \"golf\" cannot be found or run now\n"
      "warning: line 11: program \"x\" cannot be found or run now\n"
      "warning: line 13: program \"ninety\" cannot be found or run now\n"
      "warning: line 14: program \"hundred\" cannot be found or run now\n"
      "warning: line 15: program \"x\xC3\xA9\" cannot be found or run now\n"
      "warning: line 16: program \"x\" cannot be found or run now\n"
      "warning: text and background colour are both 3: the shell shows light grey on black "
      "instead\n"
      "note: letter G starts 2 labels; from the first item: \"Games\" 1 press, \"Golf\" 2 "
      "presses\n"
      "note: letter \xC3\xA9 starts 2 labels; from the first item: \"\xC3\xA9t\xC3\xA9\" 1 "
      "press, \"\xC3\x89"
      "cole\" 2 presses\n",
      r.out);
}

TEST(MenuCheck, LinesPastTheFifteenthItem) {
  std::string dir = make_temp_dir();
  std::string text;
  for (int i = 1; i <= 17; ++i) text += "100 L" + std::to_string(i) + " x\n";
  write_file(dir + "/m.asc", text + "\nSET COLOR FOREGRND 3\n");
  process_result r = check({"m.asc"}, dir);
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("warning: 3 line(s) from line 16 on are never read: the menu has 15 items "
                       "already\n"))
      << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("colour")) << "line 19 is never read";
  remove_tree(dir);
}

// A comment line is shown as one, whole however long, and warned about nowhere: neither as a
// Quit item nor, past the fifteenth item, as a line never read; no more than a blank line is.
TEST(MenuCheck, CommentsAreShownAndNeverWarnedAbout) {
  std::string dir = make_temp_dir();
  std::string items;
  // Fourteen letters, with H left out because Hall has it, bring the menu to exactly 15 items.
  // Adding 100 to the character code gives ids from 165 for A to 179 for O: all plain, so
  // /bin/true draws no warning about a system program under a chain-aware id.
  for (char c : std::string("ABCDEFGIJKLMNO"))
    items += std::to_string(c + 100) + " " + std::string(1, c) + " /bin/true\n";
  // The mark, the space and the 130 dashes fill exactly 132 characters, the length of one piece.
  // What is left, " 100 Tail /bin/true", would be a good item if the rest of a long comment were
  // read as a line of its own.
  std::string long_comment = "# " + std::string(130, '-') + " 100 Tail /bin/true";
  write_file(dir + "/m.asc", "# Front desk menu\n#mark\n   # indented\n#\n100 Hall /bin/true\n" +
                                 long_comment + "\n" + items + "\n# after the last item\n\n");
  process_result r = check({"m.asc"}, dir);
  EXPECT_EQ(0, r.status) << r.err;
  std::string want =
      "m.asc\n"
      "   1: comment   # Front desk menu\n"
      "   2: comment   #mark\n"
      "   3: comment   # indented\n"
      "   4: comment   #\n"
      "   5: item      id 100 \"Hall\" plain: \"/bin/true\"\n"
      "   6: comment   " +
      long_comment.substr(0, 132) + "\n";
  // Position 0 means the report starts with this text. Row 6 ends after 132 characters of the
  // comment.
  EXPECT_EQ(0u, r.out.find(want)) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("15 item(s)\n")) << r.out;
  // This also guards the long comment's tail: taken as an item, it would push the last letter past
  // the fifteenth place, and the count would still say 15 while a warning spoke of a line never
  // read.
  EXPECT_EQ(std::vector<std::string>{}, warnings_of(r.out)) << r.out;
  remove_tree(dir);
}

TEST(MenuCheck, ProgramsAreLookedUpAsTheShellWould) {
  std::string dir = make_temp_dir();
  // All ids are 100, which is allowed without a warning here since no chain-aware item can hand
  // over to them. With nothing on PATH, the bare words can be found only among the files made
  // below.
  write_file(dir + "/m.asc",
             "100 Shell \"/bin/sh -c x\"\n100 Here here.bat\n100 Dots a.e\n100 Dir sub\n");
  write_file(dir + "/here", "#!/bin/sh\n");
  chmod((dir + "/here").c_str(), 0755);
  write_file(dir + "/a", "");  // not executable: the walk stops there
  // A directory has execute bits as well, so a lookup that tested those alone would take sub for a
  // program.
  mkdir((dir + "/sub").c_str(), 0755);
  process_result r = check({"m.asc"}, dir);
  EXPECT_EQ(1, r.status);
  // Only the first word of the quoted command is looked up; "-c x" are its arguments. The searched
  // text stops after "cannot" so that any wording of the complaint would be caught.
  EXPECT_EQ(std::string::npos, r.out.find("\"/bin/sh\" cannot")) << r.out;
  // The word is here.bat in the menu, but the lookup is for what remains after the cut, and that
  // file exists and can be run. The loss of the extension is still reported, as the next check
  // shows.
  EXPECT_EQ(std::string::npos, r.out.find("\"here\" cannot")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("line 2: program word \"here.bat\" loses its extension"))
      << r.out;
  // ".e" is not ".exe": the shell cuts it, and the word left names a file it cannot run.
  EXPECT_NE(std::string::npos, r.out.find("line 3: program word \"a.e\" loses its extension"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("line 3: program \"a\" cannot be found or run now"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("line 4: program \"sub\" cannot be found or run now"))
      << r.out;
  remove_tree(dir);
}

TEST(MenuCheck, RefusedMenusAndUsage) {
  // A menu that cannot be opened and a wrong command line both give 2. A file that is there but
  // defines no item gives 1, the same status as a menu with warnings, so only the error text tells
  // those two apart.
  static const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"absent.asc"}, 2, "can't find absent.asc\n"},
      {{"empty.asc"}, 1, "no commands defined\n"},
      {{"a", "b"}, 2, "usage: vurudoza-check [MENUFILE]\n"},
      {{"-x"}, 2, "usage: vurudoza-check [MENUFILE]\n"},
  };
  for (const auto& c : cases) {
    process_result r = check(c.args);
    EXPECT_EQ(c.status, r.status) << c.args[0];
    EXPECT_EQ(c.err, r.err) << c.args[0];
  }
}

// Each trap a menu author walks into, in a fixture of its own, with exactly the warnings it
// gives; programs are named by their full paths so that only the trap itself is reported.
TEST(MenuCheck, WarningsBeforeTheyBite) {
  static const struct {
    const char* fixture;
    std::vector<std::string> warnings;
    // Empty unless a case fills it in, and compared all the same, so a fixture without notes here
    // must produce none.
    std::vector<std::string> notes = {};
  } cases[] = {
      {"not_a_number.asc",
       {
           "line 1: first word \";\" is not a number, so the line is a Quit item (id 0); a "
           "comment line begins with #",
           "line 2: first word \"SET\" is not a number, so the line is a Quit item (id 0); a "
           "colour directive reads SET COLOR FOREGRND n, SET COLOR BACKGRND n or SET COLOR "
           "HIGHLITE t b",
           "line 3: first word \"s\" is not a number, so the line is a Quit item (id 0); a colour "
           "directive reads SET COLOR FOREGRND n, SET COLOR BACKGRND n or SET COLOR HIGHLITE t b",
           "line 4: id 65536 is read as 0, as numbers wrap at 65536, so the line is a Quit item; "
           "ids run from 0 to 255",
           "line 5: id 65637 is read as 101, as numbers wrap at 65536; ids run from 0 to 255",
           "line 6: first word \"105x\" is not a number, so the shell reads id 105 from its first "
           "digits; begin the line with its id: 0 quits, 1-99 chain-aware, 100-255 plain",
           "line 8: first word \"//\" is not a number, so the line is a Quit item (id 0); a "
           "comment line begins with #",
       }},
      // The question mark shows only for a character the screen shows: none past the cut.
      {"past_the_cut.asc",
       {
           "line 1: label cut at 22 columns, shown as \"ABCDEFGHIJKLMNOPQRSTUV\"",
           "line 2: label \"BCDEFGHIJKLMNOPQRSTUV?\" shows ? for 1 character(s) that are not "
           "printable (controls, direction overrides, format characters), the first U+202E",
       }},
      // A letter the first item shares: its press count is 0, where the bar starts.
      {"first_letter.asc",
       {},
       {"letter A starts 2 labels; from the first item: \"Apple\" 1 press, \"Alpha\" 0 presses"}},
      {"extra_words.asc",
       {
           "line 1: words after the third are ignored: \"-l\"; put a command and its arguments in "
           "quotes, as in 100 Edit \"vi notes\"",
           "line 2: words after the third are ignored: \"notes more\"; put a command and its "
           "arguments in quotes, as in 100 Edit \"vi notes\"",
       }},
      {"long_line.asc",
       {
           "line 2: the line is longer than 132 characters and is read in pieces: characters 1-132 "
           "became item id 101 \"Long\", characters 133 on became item id 109 \"Rest\"; keep lines "
           "to 132 characters (a long command can go in a script)",
       }},
      {"quotes.asc",
       {
           "line 1: label reads as \"\" /bin/ls\": \"\" does not make an empty word: the second "
           "quote begins the text, which runs to the next quote; give the word at least one "
           "character",
           "line 2: words after the third are ignored: \"/bin/echo\"; put a command and its "
           "arguments in quotes, as in 100 Edit \"vi notes\"",
           "line 2: label reads as \"Say \": a quoted word ends at the next quote, and the text "
           "after it begins a word of its own; quotes cannot be nested, leave the inner ones out",
           "line 3: label reads as \"Unclosed /bin/ls\": its quote is never closed, so it runs to "
           "the end of the line; close the quote",
           "line 4: label reads as \"Word\"s\"\": a quote inside a word is kept as a character and "
           "groups nothing; put the quotes around the whole word",
           "line 5: words after the third are ignored: \"-l\"\"\"; put a command and its arguments "
           "in quotes, as in 100 Edit \"vi notes\"",
           "line 5: command reads as \"/bin/ls\": a quoted word ends at the next quote, and the "
           "text after it begins a word of its own; quotes cannot be nested, leave the inner ones "
           "out",
           "line 2: command \"hi\"\"\" has shell syntax in it (\"), which reaches the program as "
           "plain words: nothing is run through a shell; put the command in a script and run the "
           "script",
           "line 2: program \"hi\"\"\" cannot be found or run now",
       }},
      {"shell_syntax.asc",
       {
           "line 1: command \"/bin/ls *.txt\" has shell syntax in it (*), which reaches the "
           "program as plain words: nothing is run through a shell; put the command in a script "
           "and run the script",
           "line 2: command \"/bin/ls | more\" has shell syntax in it (|), which reaches the "
           "program as plain words: nothing is run through a shell; put the command in a script "
           "and run the script",
           "line 3: command \"/bin/ls ~; /bin/ls\" has shell syntax in it (~ ;), which reaches the "
           "program as plain words: nothing is run through a shell; put the command in a script "
           "and run the script",
           "line 4: command \"/bin/echo $HOME > out\" has shell syntax in it ($ >), which reaches "
           "the program as plain words: nothing is run through a shell; put the command in a "
           "script and run the script",
           "line 5: command \"/bin/echo 'hi'\" has shell syntax in it ('), which reaches the "
           "program as plain words: nothing is run through a shell; put the command in a script "
           "and run the script",
       }},
      {"highlight.asc",
       {
           "line 2: text colour 9 on background colour 1 would give a bar no different from the "
           "normal text, so the shell shows the bar black on light grey instead",
       }},
      {"contrast.asc",
       {
           "line 2: the bar, light green on light grey, has a contrast of 1.7:1 in the PC's "
           "colours, below 3:1, and is hard to read; SET COLOR HIGHLITE 0 7 shows it black on "
           "light grey (9.0:1)",
       }},
      {"chain_system.asc",
       {
           "line 1: id 5 is chain-aware, but /bin/ls is a system program: it is given the -e word "
           "and its exit code steers the shell; give it an id of 100-255",
           "line 2: id 99 is chain-aware, but /bin/true is a system program: it is given the -e "
           "word and its exit code steers the shell; give it an id of 100-255",
       }},
      {"programs.asc",
       {
           "line 1: program word \"tool.sh\" loses its extension: the shell runs \"tool\" instead, "
           "which is ./tool; run it through a wrapper or a symbolic link whose name has no dot",
           "line 4: program \"/opt/app-1.2/bin/run\" cannot be found or run now",
           "line 5: program word \"/opt/app-1.2/bin/run.sh\" loses its extension: the shell runs "
           "\"/opt/app-1.2/bin/run\" instead, which cannot be found; run it through a wrapper or "
           "a symbolic link whose name has no dot",
           "line 5: program \"/opt/app-1.2/bin/run\" cannot be found or run now",
       },
       {
           "line 1: program \"tool\" is found in the current directory (./tool): started from "
           "another directory, the shell looks for it along PATH only",
           "line 2: program \"tool\" is found in the current directory (./tool): started from "
           "another directory, the shell looks for it along PATH only",
       }},
  };
  for (const auto& c : cases) {
    process_result r = check({c.fixture});
    // The first_letter.asc case has a note but no warning and so must exit with 0.
    EXPECT_EQ(c.warnings.empty() ? 0 : 1, r.status) << c.fixture << r.err;
    EXPECT_EQ(c.warnings, warnings_of(r.out)) << c.fixture << "\n" << r.out;
    EXPECT_EQ(c.notes, notes_of(r.out)) << c.fixture << "\n" << r.out;
  }
}

// A bare program word that names a file in the current directory, as the shell's trust rule
// takes it: ahead of PATH's in a directory only the user can write, passed over in one that
// others can write, where PATH's runs or nothing does.
TEST(MenuCheck, ALocalProgramFollowsTheTrustRule) {
  std::string root = make_temp_dir();
  // The menu's directory and the one for PATH lie side by side, so that opening the first to other
  // users leaves the second as it was.
  std::string dir = root + "/menu", bin = root + "/bin";
  for (const std::string& d : {dir, bin}) ASSERT_EQ(0, mkdir(d.c_str(), 0755));
  write_file(dir + "/m.asc", "100 Tool tool\n");
  // Both places get a program of the same name, so the name alone cannot decide which one runs;
  // the directory's mode and PATH have to.
  for (const std::string& f : {dir + "/tool", bin + "/tool"}) {
    write_file(f, "#!/bin/sh\n");
    chmod(f.c_str(), 0755);
  }
  const std::string at = "line 1: program \"tool\" ";
  // Where only the user can write, the local program runs: a note; where others can, it is
  // passed over: a warning.
  // PATH: another directory with a program of the name, none, or the current directory itself.
  enum along { other_one, none, this_one };
  // The table is built before the temporary directory's name can be written into it, so BIN stands
  // in the texts for the PATH directory and is replaced in the loop. Each text is also only the
  // end of a message, as the start is the same for all.
  static const struct {
    mode_t mode;
    along path;
    std::vector<std::string> said;
  } cases[] = {
      {0755,
       other_one,
       {"is found in the current directory (./tool), ahead of PATH's BIN/tool: "
        "started from another directory, the shell looks for it along PATH only"}},
      {0755,
       none,
       {"is found in the current directory (./tool): started from another "
        "directory, the shell looks for it along PATH only"}},
      {0755, this_one, {}},  // the same file either way: nothing to say
      {0777,
       other_one,
       {"in the current directory (./tool) is passed over, since others can write to "
        "this directory: the shell runs PATH's BIN/tool"}},
      {0777,
       none,
       {"in the current directory (./tool) is passed over, since others can write "
        "to this directory: PATH has none, so nothing runs; give the program's full "
        "path"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << " PATH kind " << c.path);
    // The mode is set with chmod because mkdir's mode is cut down by the process's umask, under
    // which 0777 would commonly lose the very write bit that this test is about.
    ASSERT_EQ(0, chmod(dir.c_str(), c.mode));
    process_result r = check({"m.asc"}, dir,
                             c.path == other_one ? bin
                             : c.path == none    ? "/nonexistent"
                                                 : dir);
    // S_IWOTH is the write bit for others, 0002. It is clear in 0755, so the local program is used
    // and a note is enough; it is set in 0777, so the program is passed over and the author gets a
    // warning and status 1.
    bool trusted = !(c.mode & S_IWOTH);
    EXPECT_EQ(trusted ? 0 : 1, r.status) << r.err;
    std::vector<std::string> want;
    // Taken by value because the table is const and the text is changed: only the first BIN is
    // replaced, and no text has more than one.
    for (std::string w : c.said) {
      size_t b = w.find("BIN");
      if (b != std::string::npos) w.replace(b, 3, bin);
      want.push_back(at + w);
    }
    EXPECT_EQ(want, trusted ? notes_of(r.out) : warnings_of(r.out)) << r.out;
    // The message must be in one list only. This checks that the other is empty, so a note
    // repeated as a warning, or the reverse, fails.
    EXPECT_EQ(std::vector<std::string>{}, trusted ? warnings_of(r.out) : notes_of(r.out)) << r.out;
  }
  chmod(dir.c_str(), 0755);
  remove_tree(root);
}

// A program word that loses its extension in a directory others can write names the program
// the shell runs in its stead: PATH's, never the one in the current directory.
TEST(MenuCheck, AnExtensionCutInAnUntrustedDirectoryNamesPathsProgram) {
  std::string root = make_temp_dir();
  std::string dir = root + "/menu", bin = root + "/bin";
  for (const std::string& d : {dir, bin}) ASSERT_EQ(0, mkdir(d.c_str(), 0755));
  write_file(dir + "/m.asc", "100 Tool tool.sh\n");
  for (const std::string& f : {dir + "/tool", bin + "/tool"}) {
    write_file(f, "#!/bin/sh\n");
    chmod(f.c_str(), 0755);
  }
  // Done after both programs are in place, and only to the menu's directory. The file ./tool is
  // still there and executable; what rules it out is who may write to the directory around it.
  ASSERT_EQ(0, chmod(dir.c_str(), 0777));
  process_result r = check({"m.asc"}, dir, bin);
  EXPECT_EQ(1, r.status) << r.err;
  // The extra parentheses are needed because the preprocessor does not see braces as grouping: the
  // comma between the two strings would otherwise split the macro's argument. Two warnings are
  // due, one for the word that was cut and one for the local file passed over, and both must name
  // the program in bin.
  EXPECT_EQ(
      (std::vector<std::string>{
          "line 1: program word \"tool.sh\" loses its extension: the shell runs \"tool\" "
          "instead, which is " +
              bin + "/tool; run it through a wrapper or a symbolic link whose name has no dot",
          "line 1: program \"tool\" in the current directory (./tool) is passed over, since "
          "others can write to this directory: the shell runs PATH's " +
              bin + "/tool"}),
      warnings_of(r.out))
      << r.out;
  chmod(dir.c_str(), 0755);
  remove_tree(root);
}

// Two items of one id matter only where an exit code can reach them: a menu without a
// chain-aware item hands over nowhere, and no exit code reaches 0 or 99.
TEST(MenuCheck, SharedIdsOnlyWhereAHandOverCanReachThem) {
  std::string dir = make_temp_dir();
  const std::string prog = dir + "/prog";  // runs, and is no system program
  write_file(prog, "#!/bin/sh\n");
  chmod(prog.c_str(), 0755);
  static const struct {
    std::vector<std::pair<int, const char*>> items;
    std::vector<std::string> warnings;
  } cases[] = {
      {{{100, "A"}, {100, "B"}}, {}},
      {{{99, "A"}, {99, "B"}, {0, "Quit"}, {0, "Leave"}}, {}},
      {{{5, "A"}, {100, "B"}, {100, "C"}},
       {"id 100 is on lines 2, 3: a hand-over to 100 reaches the first of them after the item that "
        "hands over"}},
  };
  for (const auto& c : cases) {
    std::string menu;
    // One item to a line, so an item's place in the list is its line number in the expected
    // warnings. The program is given by its full path, which keeps warnings about the lookup out
    // of the result.
    for (const auto& [id, label] : c.items)
      menu += std::to_string(id) + " " + label + " " + prog + "\n";
    expect_warnings(dir, menu, c.warnings);
  }
  remove_tree(dir);
}

// An id that is also a status programs commonly fail with (1, 2, 126, 127) is warned about
// where a chain-aware program can reach it by failing: whenever the menu has one.
TEST(MenuCheck, IdsThatAFailingProgramReaches) {
  std::string dir = make_temp_dir();
  const std::string prog = dir + "/prog";
  write_file(prog, "#!/bin/sh\n");
  chmod(prog.c_str(), 0755);
  // For the ids 1 and 2, which are chain-aware themselves: their own program's exit code is acted
  // on too, so a program that fails with its own id starts itself again.
  const std::string chain_aware_tail =
      " runs this item, and this item's own program, failing so, runs again at once, over and "
      "over until Ctrl+C; give it another id";
  // For 126 and 127, which are plain: another item's failure can lead to them, but their own exit
  // code steers nothing, so there is no loop to warn about.
  const std::string plain_tail = " runs this item; give it another id";
  auto warning = [](int line, int id, const std::string& tail) {
    std::string n = std::to_string(id);
    return "line " + std::to_string(line) + ": id " + n +
           " is a status programs commonly fail with: a chain-aware program that fails with " + n +
           tail;
  };
  // The numbers next to the special ones are there to catch a range test that is too wide: 128 in
  // the third case, 3 and 125 in the last. The last case does have chain-aware items, so it is the
  // ids alone that keep it quiet.
  const struct {
    std::vector<int> ids;
    std::vector<std::string> warnings;
  } cases[] = {
      {{1}, {warning(1, 1, chain_aware_tail)}},  // its own failure runs it again
      {{5, 2}, {warning(2, 2, chain_aware_tail)}},
      {{5, 126, 127, 128}, {warning(2, 126, plain_tail), warning(3, 127, plain_tail)}},
      {{100, 126, 127}, {}},  // no chain-aware program to fail
      {{3, 4, 99, 125, 0}, {}},
  };
  for (const auto& c : cases) {
    std::string menu;
    for (int id : c.ids) menu += std::to_string(id) + " L" + std::to_string(id) + " " + prog + "\n";
    expect_warnings(dir, menu, c.warnings);
  }
  remove_tree(dir);
}

// What will not show as written: a character that must not reach the terminal shows as ?,
// with the reason; in a locale whose codeset lacks a character, the author hears that too; a
// cut label shows the part that shows.
TEST(MenuCheck, LabelCharactersThatWillNotShowAsWritten) {
  std::string dir = make_temp_dir();
  // The locale is made inside the test's own directory, so the machine need not have a French
  // Latin-1 locale installed. The result is used below as environment entries for the checker.
  std::vector<std::string> latin1 = make_locale(dir, "fr_FR", "ISO-8859-1");
  ASSERT_FALSE(latin1.empty()) << "localedef";
  const std::vector<std::string> utf8 = {"LANG=C.UTF-8", "LC_ALL="};
  // The label with U+202E, the bytes E2 80 AE, is split before "evil" because e is a hex digit and
  // would join the escape. The last label has 12 characters of two columns each, 24 in all; 11 of
  // them fill the 22 columns, so exactly one is cut.
  static const struct {
    const char* menu;
    bool in_latin1;
    std::vector<std::string> warnings;
  } cases[] = {
      {"100 \"Caf\xE2\x82\xAC \xE4\xB8\xAD\" /bin/true\n", false, {}},
      {"100 \"\xE2\x80\xAE"
       "evil\x01\" /bin/true\n",
       false,
       {"line 1: label \"?evil?\" shows ? for 2 character(s) that are not printable (controls, "
        "direction overrides, format characters), the first U+202E",
        "line 1: label \"?evil?\" starts with a character the letter search cannot find"}},
      {"100 \"Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\" /bin/true\n",
       true,
       {"line 1: label \"Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\": 2 character(s) that ISO-8859-1, "
        "the codeset of this locale, lacks show as stand-ins or ? on its terminals, the first "
        "\"\xE2\x82\xAC\""}},
      {"100 \"Caf\xC3\xA9\" /bin/true\n", true, {}},
      {"100 \"\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD"
       "\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\" /bin/true\n",
       false,
       {"line 1: label cut at 22 columns, shown as \"\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96"
        "\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD"
        "\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    write_file(dir + "/m.asc", c.menu);
    // Calls run_process itself because check() sets nothing but PATH, and here the locale has to
    // go into the environment as well.
    std::vector<std::string> argv = {check_binary, "m.asc"};
    std::vector<std::string> env = c.in_latin1 ? latin1 : utf8;
    env.push_back("PATH=/nonexistent");
    process_result r = run_process(argv, dir, env);
    EXPECT_EQ(c.warnings.empty() ? 0 : 1, r.status) << r.out;
    EXPECT_EQ(c.warnings, warnings_of(r.out)) << r.out;
  }
  remove_tree(dir);
}

// The example suite's menu, checked where it lives with its programs on PATH, as make run
// starts it: nothing to warn about.
TEST(MenuCheck, TheShippedExampleIsClean) {
  const std::string examples = VZ_SOURCE_DIR "/examples";
  // The examples directory is both the current directory and on PATH, so a program found there is
  // the same file either way. The build directory comes first for the programs that are built.
  // Only warnings are ruled out; notes are not looked at.
  process_result r = check({"vurudoza.asc"}, examples,
                           std::string(VZ_BUILD_DIR) + ":" + examples + ":/usr/bin:/bin");
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ(std::vector<std::string>{}, warnings_of(r.out)) << r.out;
}

TEST(MenuCheck, AMenuWithoutProblemsGivesNoWarning) {
  // PATH starts with the fixtures' own bin directory, so the menu's programs can be found there
  // before the system's are tried.
  process_result r = check({"clean.asc"}, fixtures, fixtures + "/bin:/usr/bin:/bin");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("4 item(s)\n")) << r.out;
  EXPECT_EQ(std::vector<std::string>{}, warnings_of(r.out)) << r.out;
}

// The bar's own colours as the report shows them, and the warnings about them: a bar of the
// normal colours is not used, a chosen bar that is hard to read gets a better one suggested.
TEST(MenuCheck, TheBarsColours) {
  // Directive words may be shortened and written in small letters, so "s c h 14 4" sets the bar to
  // text 14 on background 4. Text goes up to 15 and background only to 7: 16 is refused, while 7
  // as background is accepted and then judged for contrast. In the fourth case the normal colours
  // are set to 0 on 7 first, so a bar of 0 on 7 could not be seen.
  static const struct {
    const char* menu;
    const char* report_line;
    std::vector<std::string> warnings;
  } cases[] = {
      {"s c h 14 4\n", "   1: colour    bar yellow on red\n", {}},
      {"s c h 16 4\n",
       "   1: skipped   bar colours 16 on 4 are out of range (text 0-15, background 0-7)\n",
       {"line 1: bar colours 16 on 4 are out of range (text 0-15, background 0-7), so the "
        "directive "
        "changes nothing"}},
      {"s c h 14 7\n",
       "   1: colour    bar yellow on light grey\n",
       {"line 1: the bar, yellow on light grey, has a contrast of 2.1:1 in the PC's colours, below "
        "3:1, and is hard to read; SET COLOR HIGHLITE 0 7 shows it black on light grey (9.0:1)"}},
      {"s c f 0\ns c b 7\ns c h 0 7\n",
       "   3: colour    bar black on light grey\n",
       {"line 3: SET COLOR HIGHLITE gives the bar the colours of the normal text, where it would "
        "not show, so the shell shows its usual bar instead"}},
      // A number missing or not one: the line is skipped, never an item, and said so.
      {"SET COLOR HIGH 14\n",
       "   1: skipped   bar colours need two numbers\n",
       {"line 1: the bar's directive \"SET COLOR HIGH 14\" needs two numbers, text 0-15 and "
        "background 0-7 (as in SET COLOR HIGHLITE 0 7), so the line changes nothing"}},
      {"SET COLOR H 3\n",
       "   1: skipped   bar colours need two numbers\n",
       {"line 1: the bar's directive \"SET COLOR H 3\" needs two numbers, text 0-15 and "
        "background 0-7 (as in SET COLOR HIGHLITE 0 7), so the line changes nothing"}},
      {"SET COLOR HIGHLITE abc\n",
       "   1: skipped   bar colours need two numbers\n",
       {"line 1: the bar's directive \"SET COLOR HIGHLITE abc\" needs two numbers, text 0-15 and "
        "background 0-7 (as in SET COLOR HIGHLITE 0 7), so the line changes nothing"}},
      // The options are not the checker's to know: the file's colours alone count.
      {"s c f 15\ns c b 2\ns c h 0 7\n", "   3: colour    bar black on light grey\n", {}},
  };
  std::string dir = make_temp_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    // The two items keep the menu from being refused for having no commands. They give no warning
    // of their own, as 100 is a plain id and /bin/ls is a full path, so what is reported comes
    // from the directives above them.
    write_file(dir + "/m.asc", std::string(c.menu) + "100 List /bin/ls\n0 Quit\n");
    process_result r = check({"m.asc"}, dir);
    EXPECT_EQ(c.warnings.empty() ? 0 : 1, r.status) << r.err;
    // The expected row includes its line number and newline, so it must be the row of that very
    // line and end where it should.
    EXPECT_NE(std::string::npos, r.out.find(c.report_line)) << r.out;
    EXPECT_EQ(c.warnings, warnings_of(r.out)) << r.out;
  }
  remove_tree(dir);
}

// A line of exactly 132 characters is read whole: its line feed is no blank line of its own.
TEST(MenuCheck, ALineOfExactlyAPieceIsOneLine) {
  process_result r = check({"long_line.asc"});
  EXPECT_NE(std::string::npos, r.out.find("   3: item      id 102 \"Exactly\""));
  EXPECT_EQ(std::string::npos, r.out.find("blank line")) << r.out;
}
