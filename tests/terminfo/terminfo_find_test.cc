// Where the reader looks for an entry, held against where the terminfo library finds it under
// the same environment; the layouts, the entries TERMINFO holds, and names that are refused.
#include "terminfo/terminfo_find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "process_run.h"
#include "terminfo_fixture.h"

// Last: term.h defines a macro for every capability's long name.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

// An entry named name whose el string says where it lies.
std::string entry_saying(const std::string& where, const std::string& names = "vzfind|found") {
  built_entry b;
  b.names = names;
  b.strings.resize(7, marker(-1));
  b.strings[6] = text_of(where);  // el
  return build(b);
}

std::string hex_of(const std::string& bytes) {
  std::string out = "hex:";
  for (unsigned char c : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", c);
    out += two;
  }
  return out;
}

std::string base64_of(const std::string& bytes, const char* last_two) {
  std::string digits =
      std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") + last_two;
  std::string out = "b64:";
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = 0;
    size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? digits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

// The directories of the tests' own database, each with its own vzfind.
struct tree {
  std::string root = make_temp_dir();
  tree() {
    for (const char* where : {"ti", "home/.terminfo", "d1", "d2", "d3"}) {
      mkdir((root + "/home").c_str(), 0700);
      put_entry(root + "/" + where, "vzfind", entry_saying(where));
    }
    put_entry(root + "/damaged", "vzfind", "\x1a\x01 not an entry");
    mkdir((root + "/notfile").c_str(), 0700);
    mkdir((root + "/notfile/v").c_str(), 0700);
    mkdir((root + "/notfile/v/vzfind").c_str(), 0700);
    put_entry(root + "/hex", "vzfind", entry_saying("hex"), true);
  }
  ~tree() { remove_tree(root); }
  std::string at(const std::string& where) const { return root + "/" + where; }
};

// What the reader and the library each find for name under one environment.
struct found {
  std::string ours, library;
};

// The library runs in a child of its own for each question: it keeps what it read of the
// environment from one call to the next (and leaks some of it when that changes), where a
// program that starts asks once.
found find_both(const char* name, const char* terminfo, const char* home, const char* dirs) {
  found f;
  terminfo_entry e;
  if (terminfo_load(&e, name, {terminfo, home, dirs}) == terminfo_ok) {
    const char* el = terminfo_string(e, "el");
    f.ours = el ? el : "(no el)";
  }
  f.library =
      run_in_child([&] {
        scoped_env a("TERMINFO", terminfo), b("HOME", home), c("TERMINFO_DIRS", dirs);
        int err = 0;
        setupterm(name, -1, &err);
        if (cur_term == nullptr) return;
        const char* el = tigetstr("el");
        std::fputs(el != nullptr && el != reinterpret_cast<char*>(-1) ? el : "(no el)", stdout);
      }).out;
  return f;
}

TEST(TerminfoFind, SearchesWhereAndInTheOrderTheLibraryDoes) {
  tree t;
  std::string ti = t.at("ti"), home = t.at("home"), d1 = t.at("d1"), d2 = t.at("d2");
  std::string d3 = t.at("d3"), none = t.at("none");
  std::string entry = entry_saying("inline");
  std::string hex = hex_of(entry), b64 = base64_of(entry, "-_"), b64_std = base64_of(entry, "+/");
  std::string other_hex = hex_of(entry_saying("other", "vzother|other"));
  std::string damaged = t.at("damaged"), notfile = t.at("notfile");
  std::string d1_d2 = d1 + ":" + d2, d2_d1 = d2 + ":" + d1;
  std::string empty_first = ":" + d2, empty_inside = none + "::" + d3 + ":" + d1;
  static_assert(sizeof(terminfo_system_dirs) / sizeof(*terminfo_system_dirs) == 3);
  const struct {
    const char *terminfo, *home, *dirs, *want;
  } cases[] = {
      {ti.c_str(), home.c_str(), d1_d2.c_str(), "ti"},
      {nullptr, home.c_str(), d1_d2.c_str(), "home/.terminfo"},
      {none.c_str(), home.c_str(), d1_d2.c_str(), "home/.terminfo"},
      {nullptr, none.c_str(), d1_d2.c_str(), "d1"},
      {nullptr, nullptr, d2_d1.c_str(), "d2"},
      {"", "", d1.c_str(), "d1"},
      {nullptr, nullptr, empty_first.c_str(), "d2"},
      {nullptr, nullptr, empty_inside.c_str(), "d3"},
      // A file that is no entry, or no file, is passed over for the next place.
      {damaged.c_str(), nullptr, d3.c_str(), "d3"},
      {notfile.c_str(), nullptr, d3.c_str(), "d3"},
      // TERMINFO may hold the entry itself, used when one of its names is the one asked for.
      {hex.c_str(), home.c_str(), d1.c_str(), "inline"},
      {b64.c_str(), home.c_str(), d1.c_str(), "inline"},
      {b64_std.c_str(), home.c_str(), d1.c_str(), "inline"},
      {other_hex.c_str(), home.c_str(), d1.c_str(), "home/.terminfo"},
      {"hex:1A01zz", nullptr, d1.c_str(), "d1"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("TERMINFO=") + (c.terminfo ? c.terminfo : "(unset)") + " HOME=" +
                 (c.home ? c.home : "(unset)") + " TERMINFO_DIRS=" + (c.dirs ? c.dirs : "(unset)"));
    found f = find_both("vzfind", c.terminfo, c.home, c.dirs);
    EXPECT_EQ(c.want, f.ours);
    EXPECT_EQ(c.want, f.library);
  }
  // The system's directories come after those named, whatever they are.
  found vt100 = find_both("vt100", ti.c_str(), home.c_str(), d1.c_str());
  EXPECT_NE("", vt100.ours);
  EXPECT_EQ(vt100.library, vt100.ours);
  // An empty element is the first system directory only: a directory after it comes before
  // the other system ones.
  put_entry(t.at("d3"), "vt100", entry_saying("d3 vt100"));
  std::string after_empty = ":" + t.at("d3");
  found shadowed = find_both("vt100", nullptr, nullptr, after_empty.c_str());
  EXPECT_EQ(shadowed.library, shadowed.ours);
  if (access((std::string(terminfo_system_dirs[0]) + "/v/vt100").c_str(), F_OK) != 0) {
    EXPECT_EQ("d3 vt100", shadowed.ours);
  }
  // Other names of the entry TERMINFO holds, its description too, find it.
  EXPECT_EQ("inline", find_both("found", hex.c_str(), nullptr, nullptr).ours);
}

TEST(TerminfoFind, NamesThatCouldLeaveTheTreeAreRefused) {
  tree t;
  std::string ti = t.at("ti");
  put_entry(ti, "x:y", entry_saying("colon"));
  for (const char* name : {"", ".", "..", "v/vzfind", "../ti/v/vzfind", "vzfind/", "x:y"}) {
    SCOPED_TRACE(name);
    found f = find_both(name, ti.c_str(), nullptr, nullptr);
    EXPECT_EQ("", f.ours);
    EXPECT_EQ("", f.library);
  }
  terminfo_entry e;
  EXPECT_EQ(terminfo_missing, terminfo_load(&e, "nosuch-terminal", {ti.c_str(), nullptr, nullptr}));
  EXPECT_EQ(terminfo_damaged,
            terminfo_load(&e, "vzfind", {t.at("damaged").c_str(), nullptr, nullptr}));
}

// This system's library reads only the first-letter layout; an entry in the hexadecimal one
// alone is still found here, as the library finds it where it is built for that layout: in
// lower-case digits, as the compiler writes them ("6a" for j).
TEST(TerminfoFind, ReadsTheHexadecimalLayoutToo) {
  tree t;
  put_entry(t.at("hex"), "jvz", entry_saying("hex j", "jvz|found"), true);
  put_entry(t.at("hex"), "Zvz", entry_saying("hex Z", "Zvz|found"), true);
  for (const char* name : {"vzfind", "jvz", "Zvz"}) {
    SCOPED_TRACE(name);
    terminfo_entry e;
    ASSERT_EQ(terminfo_ok, terminfo_load(&e, name, {t.at("hex").c_str(), nullptr, nullptr}));
    EXPECT_EQ(name[0] == 'v' ? "hex" : std::string("hex ") + name[0], terminfo_string(e, "el"));
  }
}

// A program running with another user's or group's rights (set-id) reads no entry its caller
// names: TERMINFO, HOME and TERMINFO_DIRS are the caller's to choose.
TEST(TerminfoFind, ASetIdProgramIgnoresTheCallersPlaces) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to take other ids";
  scoped_env a("TERMINFO", "/caller/ti"), b("HOME", "/caller"), c("TERMINFO_DIRS", "/caller/d");
  static const struct {
    const char* name;
    uid_t euid;
    gid_t egid;
    int ignored;
  } cases[] = {{"the caller's own ids", 0, 0, 0},
               {"set-user-id", 65534, 0, 1},
               {"set-group-id", 0, 65534, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    pid_t pid = fork_call([&] {
      if (setegid(k.egid) != 0 || seteuid(k.euid) != 0) return 2;
      terminfo_env env = terminfo_env_now();
      if (!env.terminfo && !env.home && !env.terminfo_dirs) return 1;
      return env.terminfo && env.home && env.terminfo_dirs ? 0 : 3;
    });
    EXPECT_EQ(k.ignored, WEXITSTATUS(wait_ended(pid, 5000)));
  }
}

TEST(TerminfoFind, ListsEachExistingDirectoryOnceInOrder) {
  tree t;
  std::string d1 = t.at("d1"), d2 = t.at("d2"), link = t.at("link");
  ASSERT_EQ(0, symlink(d1.c_str(), link.c_str()));
  std::string d3 = t.at("d3");
  std::string dirs = d1 + ":" + d1 + "/:" + link + "::" + t.at("none") + ":" + d3 + ":" + d2;
  std::vector<std::string> want = {d2, t.at("home/.terminfo"), d1};
  // The empty element stands for the first system directory alone; the rest come last.
  for (const char* dir : terminfo_system_dirs) {
    struct stat st;
    if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) want.push_back(dir);
    if (dir == terminfo_system_dirs[0]) want.push_back(d3);
  }
  EXPECT_EQ(want, terminfo_dirs({d2.c_str(), t.at("home").c_str(), dirs.c_str()}));
}

TEST(TerminfoFind, AFifoInPlaceOfAnEntryIsNeverOpenedForGood) {
  tree t;
  std::string dir = t.at("fifo");
  mkdir(dir.c_str(), 0700);
  mkdir((dir + "/v").c_str(), 0700);
  ASSERT_EQ(0, mkfifo((dir + "/v/vzfind").c_str(), 0600));
  // Opening a FIFO for reading waits for a writer: a hang fails the test instead.
  pid_t child = fork_call([&] {
    terminfo_entry e;
    return terminfo_load(&e, "vzfind", {dir.c_str(), nullptr, t.at("d1").c_str()}) == terminfo_ok &&
                   std::string(terminfo_string(e, "el")) == "d1"
               ? 0
               : 1;
  });
  ASSERT_GT(child, 0);
  int status = wait_ended(child, 10000);
  ASSERT_NE(-1, status) << "the reader waited on the FIFO";
  EXPECT_EQ(0, status);
}

// In a home others can write (mode 1777), $HOME/.terminfo may be another account's: its files
// are read only where nobody else could have put them, else passed over for the next place.
// The directories the user named, and the user's own files, are read as they are.
TEST(TerminfoFind, AnotherAccountsEntryInTheHomeIsPassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another account";
  constexpr uid_t other = 65534;
  uid_t me = geteuid();
  static const struct {
    const char* name;
    uid_t dir_owner, sub_owner, file_owner;
    mode_t sub_mode;
    bool link;  // the file is a link (the other's) to a system entry
    const char* want;
  } cases[] = {
      {"all the other's", other, other, other, 0755, false, "d1"},
      {"the user's file in the other's directory", other, other, me, 0755, false, "home/.terminfo"},
      {"the other's file in the user's directories", me, me, other, 0755, false, "home/.terminfo"},
      {"the other's file in a directory all can write", me, me, other, 0777, false, "d1"},
      {"the other's link to a system entry", other, other, other, 0755, true, "d1"},
      {"all the user's", me, me, me, 0755, false, "home/.terminfo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree t;
    std::string home = t.at("home"), dot = home + "/.terminfo", sub = dot + "/v";
    std::string file = sub + "/vzfind";
    ASSERT_EQ(0, chmod(home.c_str(), 01777));
    if (c.link) {
      ASSERT_EQ(0, unlink(file.c_str()));
      ASSERT_EQ(0, symlink("/usr/share/terminfo/v/vt100", file.c_str()));
    }
    ASSERT_EQ(0, chmod(sub.c_str(), c.sub_mode));
    ASSERT_EQ(0, lchown(file.c_str(), c.file_owner, c.file_owner));
    ASSERT_EQ(0, chown(sub.c_str(), c.sub_owner, c.sub_owner));
    ASSERT_EQ(0, chown(dot.c_str(), c.dir_owner, c.dir_owner));
    terminfo_entry e;
    std::string got;
    if (terminfo_load(&e, "vzfind", {nullptr, home.c_str(), t.at("d1").c_str()}) == terminfo_ok)
      got = terminfo_string(e, "el") ? terminfo_string(e, "el") : "(no el)";
    EXPECT_EQ(c.want, got);
    // Named by the user, the same directory is read as it is.
    ASSERT_EQ(terminfo_ok, terminfo_load(&e, "vzfind", {dot.c_str(), home.c_str(), nullptr}));
    ASSERT_EQ(terminfo_ok,
              terminfo_load(&e, "vzfind", {nullptr, nullptr, (t.at("d2") + ":" + dot).c_str()}));
    EXPECT_STREQ("d2", terminfo_string(e, "el"));
    ASSERT_EQ(0, unlink(t.at("d2/v/vzfind").c_str()));
    ASSERT_EQ(terminfo_ok,
              terminfo_load(&e, "vzfind", {nullptr, nullptr, (t.at("d2") + ":" + dot).c_str()}));
  }
}

}  // namespace
