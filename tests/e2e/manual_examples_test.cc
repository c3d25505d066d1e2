// The manual pages' examples, run as written: the chain page's program is the one shipped and its
// menu runs the way the page tells; every program a menu example names is shipped, found along
// PATH, or one the page writes itself; vurudoza-slot(1)'s lines and vurudoza(1)'s script run.
// (vurudoza-menu(5)'s logs script reads the system journal, which a test machine may not keep.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "menu/menu_line.h"
#include "menu/text.h"
#include "platform/program_lookup.h"
#include "process_run.h"
#include "shell_session.h"

namespace {

const std::string pages = VZ_SOURCE_DIR "/man/";
const std::string examples_dir = VZ_SOURCE_DIR "/examples";
// Where a user who followed the README finds the suite's programs and the tools.
const std::string example_path = std::string(VZ_BUILD_DIR) + ":" + examples_dir + ":/usr/bin:/bin";

// The roff escapes the examples use, as the reader sees them; any other escape fails the test, so
// a new one is noticed instead of compared wrongly.
std::string unescape(const std::string& line) {
  static const std::map<std::string, std::string> escapes = {
      {"\\-", "-"}, {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\e", "\\"}, {"\\&", ""}};
  std::string out;
  for (size_t i = 0; i < line.size();) {
    bool done = false;
    for (const auto& [from, to] : escapes) {
      if (line.compare(i, from.size(), from) != 0) continue;
      out += to;
      i += from.size();
      done = true;
      break;
    }
    if (done) continue;
    EXPECT_NE('\\', line[i]) << "an escape the test does not know: " << line;
    out += line[i++];
  }
  return out;
}

// The page's example blocks (.EX to .EE), unescaped, in order.
std::vector<std::string> examples_of(const std::string& page) {
  std::vector<std::string> blocks;
  std::string text = read_file(pages + page);
  EXPECT_FALSE(text.empty()) << page;
  bool in = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == ".EX") {
      in = true;
      blocks.emplace_back();
    } else if (line == ".EE") {
      in = false;
    } else if (in) {
      blocks.back() += unescape(line) + "\n";
    }
  }
  return blocks;
}

// A block that is (part of) a menu file: every line an item, a directive or a comment.
bool is_menu(const std::string& block) {
  if (block.rfind("#!", 0) == 0) return false;
  size_t at = 0;
  while (at < block.size()) {
    size_t end = block.find('\n', at);
    char c = block[at];
    if (!(c >= '0' && c <= '9') && c != '#' && block.compare(at, 4, "SET ") != 0) return false;
    at = end + 1;
  }
  return !block.empty();
}

// The program words of the items of a menu block, as the shell reads them.
std::vector<std::string> programs_of(const std::string& menu) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < menu.size()) {
    size_t end = menu.find('\n', at);
    std::string line = menu.substr(at, end - at);
    at = end + 1;
    trim_blanks(line.data());
    char* w[4];
    menu_line read = classify_menu_line(split_words(line.data(), w, 4), w);
    EXPECT_TRUE(read.kind == line_item || read.kind == line_comment ||
                (read.kind == line_directive && read.sets_colour))
        << "a line the shell does not read as it looks: " << line;
    if (read.kind != line_item || read.command.empty() || read.id == 0) continue;
    std::string command = read.command.c_str();
    char* c[1];
    if (split_words(command.data(), c, 1) == 1) words.emplace_back(c[0], std::strcspn(c[0], " \t"));
  }
  return words;
}

}  // namespace

// Every program a menu example names runs as written: it is shipped (the tools, the example
// suite), it is a system program, or the page itself writes it as the user's own (the script it
// shows, named in the script's first comment, or one it names as the user's: edit).
TEST(ManualExamples, EveryProgramAMenuExampleNamesIsThere) {
  const std::map<std::string, std::set<std::string>> users_own = {
      {"vurudoza-menu.5", {"edit", "logs"}}, {"vurudoza.1", {"backup-work"}}};
  int menus = 0;
  for (const char* page : {"vurudoza.1", "vurudoza-menu.5", "vurudoza-chain.7", "vurudoza-pause.1",
                           "vurudoza-slot.1", "vurudoza-check.1"}) {
    for (const std::string& block : examples_of(page)) {
      if (!is_menu(block)) continue;
      ++menus;
      for (const std::string& word : programs_of(block)) {
        auto own = users_own.find(page);
        if (own != users_own.end() && own->second.count(word)) continue;
        std::string found;
        EXPECT_EQ(1, lookup_program(word.c_str(), example_path.c_str(), &found, nullptr, 0))
            << page << ": " << word << " is neither shipped nor a system program";
      }
    }
  }
  EXPECT_GE(menus, 6) << "the menus were not found in the pages";
}

// The chain page's program is the example suite's demo-chain, byte for byte.
TEST(ManualExamples, TheChainPagesProgramIsShipped) {
  std::vector<std::string> blocks = examples_of("vurudoza-chain.7");
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(read_file(examples_dir + "/demo-chain"), blocks[0]);
}

// vurudoza-slot(1)'s lines, run in order on an exchange file, with the -e word of a first run.
TEST(ManualExamples, TheSlotPagesLinesRun) {
  std::vector<std::string> blocks = examples_of("vurudoza-slot.1");
  ASSERT_FALSE(blocks.empty());
  std::string dir = make_temp_dir();
  std::string script = "set -e\nfile=\"$PWD/ex\"\nword=\"-e0$file\"\n" + blocks[0] +
                       "printf '%s|%s|' \"$digit\" \"$file\"\nvurudoza-slot get \"$file\" 1\n";
  process_result r = run_process({"/bin/sh", "-c", script}, dir, {"PATH=" + example_path});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("vurudoza-pause ls -l0|" + dir + "/ex|true", r.out) << r.err;
  remove_tree(dir);
}

// vurudoza(1)'s script for what a menu line cannot say backs up ~/work, and prompts.
TEST(ManualExamples, TheShellPagesScriptBacksUp) {
  std::vector<std::string> blocks = examples_of("vurudoza.1");
  std::string script;
  for (const std::string& b : blocks)
    if (b.rfind("#!/bin/sh", 0) == 0) script = b;
  ASSERT_FALSE(script.empty());
  std::string home = make_temp_dir();
  ASSERT_EQ(0, mkdir((home + "/work").c_str(), 0700));
  write_file(home + "/work/notes", "kept\n");
  process_result r = run_process({"/bin/sh", "-c", script}, home, {"HOME=" + home});
  EXPECT_EQ("Press Enter to return to the menu. ", r.out) << r.err;
  std::vector<std::string> names = list_dir(home);
  ASSERT_EQ(2u, names.size()) << "the archive";
  std::string archive = names[0] == "work" ? names[1] : names[0];
  EXPECT_EQ(0u, archive.rfind("work-", 0)) << archive;
  process_result listed = run_process({"/bin/tar", "tzf", home + "/" + archive}, home);
  EXPECT_NE(std::string::npos, listed.out.find("work/notes")) << listed.out << listed.err;
  remove_tree(home);
}

using ManualChainExample = ShellSession;

// The chain page's menu, with the shipped programs, runs the way the page tells: item 2 hands
// over to item 3 (demo-hello, reached by an exit code), then leaves its request, which lists
// /tmp and holds it until Enter, then withdraws it, and the menu comes back.
TEST_F(ManualChainExample, RunsAsThePageTells) {
  std::vector<std::string> blocks = examples_of("vurudoza-chain.7");
  ASSERT_GE(blocks.size(), 2u);
  write_menu(blocks[1]);
  pty_options o = options();
  o.env.push_back("PATH=" + example_path);
  start(o);
  ASSERT_TRUE(wait_menu("Hand over")) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(pty_wait_text(&s, "Reached from another program's exit code.")) << pty_screen(&s);
  pty_send(&s, "\r");
  // The listing, then vurudoza-pause's prompt after it (demo-hello's own may still show).
  ASSERT_TRUE(pty_wait_until(&s, [&] {
    size_t listed = s.output.find("total ");
    return listed != std::string::npos &&
           s.output.find("Press Enter to go on", listed) != std::string::npos;
  })) << pty_screen(&s);
  pty_send(&s, "\r");
  ASSERT_TRUE(wait_menu("Hand over")) << pty_screen(&s);
  ASSERT_EQ(1u, exchange_file_paths().size());
  process_result slot =
      run_process({VZ_BUILD_DIR "/vurudoza-slot", "get", exchange_file_paths()[0], "1"}, dir);
  EXPECT_EQ("true", slot.out) << "the request withdrawn";
  escape_ends_cleanly();
}
