// Finding a program word's file: the order of the tries, the trust rule for the current
// directory, a long PATH, and what a chain remembers.
#include "platform/program_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "scratch_dir.h"

namespace {

class ProgramLookup : public ScratchDir {};

TEST_F(ProgramLookup, LookupOrderAndWhereTheWalkStops) {
  for (const char* d : {"p1", "p2", "p3", "here", "p1/dirprog"}) make_dir(d);
  make_file("p1/both");
  make_file("p2/both");
  make_file("p2/onlycom.com");
  make_file("p2/onlyexe.exe");
  make_file("p1/dual.exe");
  make_file("p1/dual.com");
  make_file("p2/tool.v1.com");
  make_file("p2/tool.v1");
  make_file("p1/plain", 0644);
  make_file("p2/plain");
  make_file("p2/dirprog");
  make_file("p3/far");
  make_file("local");
  make_file("p2/local");
  make_file("p2/here");
  make_file("p1/named.x.com");
  const std::string p1 = dir + "/p1", p2 = dir + "/p2", p3 = dir + "/p3";
  const std::string path = "::" + p1 + "::" + p2 + "/:" + p3;
  const struct {
    std::string word;
    std::string path_list;
    std::string found;  // empty: nothing
  } cases[] = {
      {"both", path, p1 + "/both"},
      {"onlycom", path, p2 + "/onlycom.com"},
      {"onlyexe", path, p2 + "/onlyexe.exe"},
      {"dual", path, p1 + "/dual.com"},
      {"tool.v1", path, p2 + "/tool.v1"},
      {"named.x", path, ""},  // a word with an extension is tried as named only
      {"far", path, p3 + "/far"},
      {"local", path, "local"},
      {"./local", path, "./local"},
      {"plain", path, ""},    // not executable: the walk stops there
      {"dirprog", path, ""},  // a directory: likewise
      {"here", path, ""},     // a directory in the current one
      {"/bin/sh", path, "/bin/sh"},
      {dir + "/local", "", dir + "/local"},
      {"/both", path, ""},  // a word from the root is never looked for along PATH
      {"missing", path, ""},
      {"both", "", ""},
      {"", path, ""},
      // An element that names a file holds no programs: the walk goes on past it.
      {"far", p1 + "/both:" + p3, p3 + "/far"},
      {"far", p1 + "/both/:" + p3, p3 + "/far"},
  };
  for (const auto& c : cases) {
    std::string found = "unset";
    int r = lookup_program(c.word.c_str(), c.path_list.c_str(), &found);
    EXPECT_EQ(!c.found.empty(), r == 1) << c.word;
    if (r == 1) {
      EXPECT_EQ(c.found, found) << c.word;
    }
  }
  std::string found;
  EXPECT_EQ(0, lookup_program("both", nullptr, &found));
}

// A program word is taken from the current directory only when nobody but the user or root
// can have put it there; otherwise the one along PATH is found, or nothing.

TEST_F(ProgramLookup, CurrentDirectoryIsSearchedOnlyWhenTrusted) {
  make_dir("bin");
  make_file("bin/both");
  make_file("both");
  make_file("only_here");
  const std::string bin = dir + "/bin";
  static const struct {
    mode_t mode;
    bool trusted;
  } modes[] = {{0700, true},   {0755, true},  {0777, false},
               {01777, false}, {0757, false}, {0703, false}};
  for (const auto& m : modes) {
    ASSERT_EQ(0, chmod(dir.c_str(), m.mode));
    std::string found;
    ASSERT_EQ(1, lookup_program("both", bin.c_str(), &found)) << std::oct << m.mode;
    EXPECT_EQ(m.trusted ? "both" : bin + "/both", found) << std::oct << m.mode;
    EXPECT_EQ(m.trusted, lookup_program("only_here", bin.c_str(), &found) == 1)
        << std::oct << m.mode;
    EXPECT_EQ(m.trusted, lookup_program("./only_here", "", &found) == 1) << std::oct << m.mode;
    // A word from the root names its place whatever the current directory is.
    EXPECT_EQ(1, lookup_program((dir + "/only_here").c_str(), "", &found)) << std::oct << m.mode;
  }
  if (geteuid() == 0) {
    // A group that may write and is not the user's own private group: untrusted likewise.
    ASSERT_EQ(0, chmod(dir.c_str(), 0775));
    ASSERT_EQ(0, chown(dir.c_str(), 0, getegid() + 54321));
    std::string found;
    ASSERT_EQ(1, lookup_program("both", bin.c_str(), &found));
    EXPECT_EQ(bin + "/both", found);
  }
  chmod(dir.c_str(), 0700);
}

// The planted program is not run: the one along PATH is.

TEST_F(ProgramLookup, LongPathIsWalkedToTheEnd) {
  std::string path;
  for (int i = 0; i < 300; ++i) path += dir + "/nowhere" + std::to_string(i) + ":";
  path += programs;
  ASSERT_GT(path.size(), 4000u);
  std::string found;
  ASSERT_EQ(1, lookup_program("scripted_child", path.c_str(), &found));
  EXPECT_EQ(programs + "/scripted_child", found);
}

// Within a chain the file found is tried first; one that vanished is looked for afresh, one
// that is no longer runnable is not used, and a program word that was not found is looked for
// every time, so one that appears meanwhile is seen.

TEST_F(ProgramLookup, ChainRemembersWhereItsProgramsAre) {
  for (const char* d : {"p1", "p2"}) make_dir(d);
  std::string path = dir + "/p1:" + dir + "/p2";
  lookup_memory memory;
  std::string found;
  EXPECT_EQ(0, lookup_program("tool", path.c_str(), &found, &memory));
  make_file("p2/tool");
  ASSERT_EQ(1, lookup_program("tool", path.c_str(), &found, &memory));
  EXPECT_EQ(dir + "/p2/tool", found);
  make_file("p1/tool");  // ahead of the kept one: the chain keeps what it found
  ASSERT_EQ(1, lookup_program("tool", path.c_str(), &found, &memory));
  EXPECT_EQ(dir + "/p2/tool", found);
  std::remove((dir + "/p2/tool").c_str());
  ASSERT_EQ(1, lookup_program("tool", path.c_str(), &found, &memory));
  EXPECT_EQ(dir + "/p1/tool", found);
  // The vanished file is forgotten, not kept ahead of its successor (which it would hide from
  // lookup_kept, and crowd out of the memory).
  ASSERT_EQ(1u, memory.entries.size());
  EXPECT_EQ(dir + "/p1/tool", memory.entries[0].found);
  chmod((dir + "/p1/tool").c_str(), 0644);
  EXPECT_EQ(0, lookup_program("tool", path.c_str(), &found, &memory));
  chmod((dir + "/p1/tool").c_str(), 0755);
  // Another PATH is another lookup; a new memory (a new choice) walks from the front.
  make_file("p2/tool");
  ASSERT_EQ(1, lookup_program("tool", (dir + "/p2").c_str(), &found, &memory));
  EXPECT_EQ(dir + "/p2/tool", found);
  memory = {};
  ASSERT_EQ(1, lookup_program("tool", path.c_str(), &found, &memory));
  EXPECT_EQ(dir + "/p1/tool", found);
}

}  // namespace
