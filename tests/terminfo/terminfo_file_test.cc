// The terminfo reader and formatter held against the terminfo library over every entry of the
// system's database, and the reader on damaged entries and odd values.
#include "terminfo/terminfo_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process_run.h"
#include "terminfo/terminfo_find.h"
#include "terminfo/terminfo_format.h"
#include "terminfo/terminfo_names.h"
#include "terminfo_fixture.h"

// Last: term.h defines a macro for every capability's long name.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

// Counts what was compared, and the differences, of which the first few are reported in full.
struct tally {
  long comparisons = 0;
  long failures = 0;

  // Counts one comparison; true when it is a difference to report.
  bool differs(bool same) {
    ++comparisons;
    if (same) return false;
    return ++failures <= 20;
  }
};

// setupterm would put the window's size, or 24 by 80, into lines and cols.
struct sizes_from_entry {
  sizes_from_entry() { use_env(FALSE); }
  ~sizes_from_entry() { use_env(TRUE); }
};

bool same_string(const char* ours, const char* theirs) {
  if (theirs == reinterpret_cast<const char*>(-1)) return false;
  if (ours == nullptr || theirs == nullptr) return ours == theirs;
  return std::strcmp(ours, theirs) == 0;
}

std::string shown(const char* s) {
  if (s == nullptr) return "(none)";
  if (s == reinterpret_cast<const char*>(-1)) return "(not a string capability)";
  std::string out;
  for (const char* p = s; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", c);
    out += c < 32 || c > 126 || c == '\\' ? octal : std::string(1, *p);
  }
  return out;
}

// Every terminal name in the database once, in search order: the first directory that has a
// name is the one both the library and the reader take it from.
std::vector<std::string> database_names(const std::vector<std::string>& dirs) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& dir : dirs) {
    for (const std::string& sub : list_dir(dir)) {
      if (!std::filesystem::is_directory(dir + "/" + sub)) continue;
      for (const std::string& name : list_dir(dir + "/" + sub)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
        if (sub != name.substr(0, 1) && sub != hex) continue;
        if (seen.insert(name).second) names.push_back(name);
      }
    }
  }
  return names;
}

// One capability of the entry against the library's value for it after setupterm.
void compare_one_capability(const terminfo_entry& e, const std::string& term, const char* name,
                            terminfo_kind kind, tally* t) {
  if (kind == terminfo_string_kind) {
    const char *ours = terminfo_string(e, name), *theirs = tigetstr(name);
    if (t->differs(same_string(ours, theirs)))
      ADD_FAILURE() << term << " " << name << ": " << shown(ours) << ", library " << shown(theirs);
    return;
  }
  bool flag = kind == terminfo_flag_kind;
  int ours = flag ? terminfo_flag(e, name) : terminfo_number(e, name);
  int theirs = flag ? tigetflag(name) : tigetnum(name);
  if (t->differs(ours == theirs))
    ADD_FAILURE() << term << " " << name << ": " << ours << ", library " << theirs;
}

// Every standard capability, then every extended one the entry names.
void compare_capabilities(const terminfo_entry& e, const std::string& term, tally* t) {
  for (const char* name : terminfo_flag_names)
    compare_one_capability(e, term, name, terminfo_flag_kind, t);
  for (const char* name : terminfo_number_names)
    compare_one_capability(e, term, name, terminfo_number_kind, t);
  for (const char* name : terminfo_string_names)
    compare_one_capability(e, term, name, terminfo_string_kind, t);
  for (terminfo_kind kind : {terminfo_flag_kind, terminfo_number_kind, terminfo_string_kind}) {
    for (int i = 0; i < terminfo_extended_count(e, kind); ++i)
      compare_one_capability(e, term, terminfo_extended_name(e, kind, i), kind, t);
  }
}

// What the shell formats, with each parameter it may pass.
struct formatted {
  const char* name;
  int first, last;  // the values of the one parameter; cup takes rows and columns
};
constexpr formatted formatted_caps[] = {
    {"setaf", 0, 15}, {"setab", 0, 15}, {"setf", 0, 15}, {"setb", 0, 15},
    {"cuf", 1, 80},   {"cub", 1, 80},   {"cuu", 1, 80},  {"cud", 1, 80},
};

// tiparm would read an int as a pointer for a string that takes text (%s, %l): such a string
// is no use to the shell, and is left out.
bool takes_text(const char* cap) {
  return std::strstr(cap, "%s") != nullptr || std::strstr(cap, "%l") != nullptr;
}

void compare_one(const std::string& term, const char* name, const char* cap, int p1, int p2,
                 terminfo_statics* statics, tally* t) {
  std::string ours;
  terminfo_format(&ours, cap, {p1, p2}, statics);
  const char* theirs = tiparm(cap, p1, p2);
  if (t->differs(theirs != nullptr && ours == theirs))
    ADD_FAILURE() << term << " " << name << "(" << p1 << ", " << p2 << ") of " << shown(cap) << ": "
                  << shown(ours.c_str()) << ", library " << shown(theirs);
}

// Both formatters run the same strings in the same order, so the static variables of the
// terminal (zeros at setupterm) and of the reader's side stay in step.
void compare_formatting(const terminfo_entry& e, const std::string& term, tally* t,
                        long* left_out) {
  terminfo_statics statics;
  if (const char* cup = terminfo_string(e, "cup")) {
    if (takes_text(cup)) {
      ++*left_out;
    } else {
      for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) compare_one(term, "cup", cup, row, col, &statics, t);
      }
    }
  }
  for (const formatted& f : formatted_caps) {
    const char* cap = terminfo_string(e, f.name);
    if (cap == nullptr) continue;
    if (takes_text(cap)) {
      ++*left_out;
      continue;
    }
    for (int n = f.first; n <= f.last; ++n) compare_one(term, f.name, cap, n, 0, &statics, t);
  }
}

TEST(TerminfoDatabase, EveryEntryReadsAndFormatsAsTheLibraryHasIt) {
  // CC of one character makes setupterm rewrite the command character in every string.
  scoped_env no_cc("CC", nullptr);
  sizes_from_entry sizes;
  auto started = std::chrono::steady_clock::now();
  terminfo_env env = terminfo_env_now();
  std::vector<std::string> names = database_names(terminfo_dirs(env));
  // Debian's ncurses-base alone has a few dozen entries; ncurses-term brings the rest.
  ASSERT_GT(names.size(), 1000u) << "install ncurses-term for the whole database";
  TERMINAL* saved = set_curterm(nullptr);
  tally t;
  std::string refused;
  long left_out = 0, extended = 0;
  for (const std::string& term : names) {
    terminfo_entry e;
    int rc = terminfo_load(&e, term.c_str(), env);
    int err = 0;
    setupterm(term.c_str(), -1, &err);
    if (cur_term == nullptr) {
      // The library refuses a generic entry ("gn") that cannot move the cursor.
      refused += " " + term;
      EXPECT_EQ(terminfo_ok, rc) << term;
      continue;
    }
    ASSERT_EQ(terminfo_ok, rc) << term << ": " << terminfo_strerror(rc);
    extended += terminfo_extended_count(e, terminfo_flag_kind) +
                terminfo_extended_count(e, terminfo_number_kind) +
                terminfo_extended_count(e, terminfo_string_kind);
    compare_capabilities(e, term, &t);
    compare_formatting(e, term, &t, &left_out);
    del_curterm(cur_term);
    set_curterm(nullptr);
  }
  set_curterm(saved);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "terminfo database: %zu entries, %ld extended capabilities, %ld comparisons, %ld strings "
      "taking text left out, %.1f s; refused by setupterm:%s\n",
      names.size(), extended, t.comparisons, left_out, seconds, refused.c_str());
  EXPECT_EQ(0, t.failures) << "differences in all";
}

// Every kind of value a compiled entry holds, and some it should not: flag bytes other than
// 0 and 1, negative numbers other than -1 and -2, string offsets past the table or at a string
// without its NUL, cancelled and absent extended capabilities.
built_entry odd_entry(bool wide) {
  built_entry b;
  b.names = "vzodd|odd values";
  b.wide = wide;
  b.flags = {0, 1, 2, 0376, 0377, 1};
  b.numbers = {80, -1, -2, -3, 32767, wide ? 70000 : 0, 24};
  b.strings = {text_of("\x1b[Z"), marker(-1),  marker(-2),        marker(-3),
               marker(5000),      text_of(""), text_of("\x1b[K"), marker(at_tail)};
  b.table_tail = "no NUL";
  b.extended = true;
  b.ext_flags = {{"XT", 1}, {"Zf", 0}};
  b.ext_numbers = {{"U8", 1}, {"Zn", -2}};
  b.ext_strings = {{"Ms", text_of("\x1b]52;%p1%s;%p2%s\a")},
                   {"Za", marker(-1)},
                   {"Zc", marker(-2)},
                   {"XM", text_of("\x1b[?1006;1000%?%p1%{1}%=%th%el%;")}};
  return b;
}

TEST(TerminfoFile, OddValuesReadAsTheLibraryReadsThem) {
  std::string dir = make_temp_dir();
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit numbers" : "16-bit numbers");
    std::string path = put_entry(dir, "vzodd", build(odd_entry(wide)));
    terminfo_entry e;
    ASSERT_EQ(terminfo_ok, terminfo_read(&e, path.c_str()));
    EXPECT_STREQ("vzodd|odd values", terminfo_names(e));
    EXPECT_EQ(wide ? 70000 : 0, terminfo_number(e, "pb"));
    EXPECT_STREQ("\x1b[K", terminfo_string(e, "el"));
    EXPECT_EQ(nullptr, terminfo_string(e, "tbc"));  // past the table
    EXPECT_EQ(nullptr, terminfo_string(e, "hpa"));  // at the tail without a NUL
    ASSERT_EQ(4, terminfo_extended_count(e, terminfo_string_kind));
    EXPECT_STREQ("Zc", terminfo_extended_name(e, terminfo_string_kind, 2));
    EXPECT_EQ(nullptr, terminfo_extended_name(e, terminfo_string_kind, 4));
    // A name of the wrong kind is no capability of that kind, as for the library.
    EXPECT_EQ(-1, terminfo_flag(e, "XM"));
    EXPECT_EQ(-2, terminfo_number(e, "XT"));
    EXPECT_EQ(nullptr, terminfo_string(e, "U8"));
    EXPECT_EQ(-1, terminfo_flag(e, "nosuch"));

    scoped_env terminfo("TERMINFO", dir.c_str());
    sizes_from_entry sizes;
    TERMINAL* saved = set_curterm(nullptr);
    int err = 0;
    setupterm("vzodd", -1, &err);
    ASSERT_NE(nullptr, cur_term);
    tally t;
    compare_capabilities(e, "vzodd", &t);
    EXPECT_EQ(-1, tigetflag("nosuch"));
    EXPECT_EQ(0, t.failures);
    del_curterm(cur_term);
    set_curterm(saved);
  }
  remove_tree(dir);
}

TEST(TerminfoFile, DamagedOrTruncatedEntriesAreRefused) {
  built_entry b = odd_entry(false);
  const std::string good = build(b);
  b.extended = false;
  const size_t standard_end = build(b).size();
  const size_t ext = standard_end + (standard_end & 1);   // the extended header
  const size_t ext_names = ext + 10 + 2 + 2 * 2 + 4 * 2;  // after its flags, numbers, offsets
  terminfo_entry e;
  ASSERT_EQ(terminfo_ok, terminfo_parse(&e, good.data(), good.size()));

  // Cut anywhere, the entry is refused, but where the standard part ends: the extended part
  // is optional.
  for (size_t n = 0; n < good.size(); ++n) {
    int want = n == standard_end || n == ext ? terminfo_ok : terminfo_damaged;
    ASSERT_EQ(want, terminfo_parse(&e, good.data(), n)) << "cut to " << n;
    // And says where it was cut: in the header, the standard part or the extended one.
    if (n < static_cast<size_t>(terminfo_header_size)) {
      EXPECT_EQ(damage_header_cut, e.damage) << "cut to " << n;
    } else if (n < standard_end) {
      EXPECT_TRUE(e.damage == damage_names_cut || e.damage == damage_standard_cut) << n;
    } else if (n > ext) {
      EXPECT_EQ(damage_extended_cut, e.damage) << "cut to " << n;
    } else {
      EXPECT_EQ(damage_none, e.damage) << "cut to " << n;
    }
  }
  // A header field's low byte is at twice its number, its high byte one further.
  auto field = [](int f) { return static_cast<size_t>(2 * f); };
  static const struct {
    const char* what;
    size_t at;
    int byte;
    int damage;
  } damage[] = {
      {"magic 0433", field(header_magic), 0x1b, damage_bad_magic},
      {"magic 01037", field(header_magic), 0x1f, damage_bad_magic},
      {"names size negative", field(header_names_size) + 1, 0x80, damage_negative_size},
      {"flag count negative", field(header_flag_count) + 1, 0xff, damage_negative_size},
      {"string table past the end", field(header_table_size) + 1, 0x7f, damage_standard_cut},
      {"names without their NUL", terminfo_header_size + 16, 'x', damage_names_cut},
      {"extended flag count negative", ext + field(extended_flag_count) + 1, 0x80,
       damage_negative_size},
      {"extended table size past the end", ext + field(extended_table_size) + 1, 0x7f,
       damage_extended_cut},
      {"extended name offset negative", ext_names + 1, 0xff, damage_extended_names},
      {"extended name offset past the table", ext_names, 0xf0, damage_extended_names},
  };
  for (const auto& d : damage) {
    std::string bytes = good;
    ASSERT_LT(d.at, bytes.size()) << d.what;
    bytes[d.at] = static_cast<char>(d.byte);
    EXPECT_EQ(terminfo_damaged, terminfo_parse(&e, bytes.data(), bytes.size())) << d.what;
    // A refused entry says why, and is otherwise left empty: every lookup finds nothing.
    EXPECT_EQ(d.damage, e.damage) << d.what << ": " << terminfo_damage_text(e.damage);
    EXPECT_STREQ("", terminfo_names(e)) << d.what;
    EXPECT_EQ(0, terminfo_flag(e, "am")) << d.what;
    EXPECT_EQ(0, terminfo_extended_count(e, terminfo_string_kind)) << d.what;
  }
  // Bytes after the extended part are ignored; no entry is longer than 32768 bytes.
  std::string longer = good + std::string(100, '\x55');
  EXPECT_EQ(terminfo_ok, terminfo_parse(&e, longer.data(), longer.size()));
  longer.resize(terminfo_max_size + 1);
  EXPECT_EQ(terminfo_damaged, terminfo_parse(&e, longer.data(), longer.size()));
  EXPECT_EQ(damage_too_long, e.damage);
}

TEST(TerminfoFile, OnlyAPlainFileIsRead) {
  std::string dir = make_temp_dir();
  terminfo_entry e;
  errno = 0;
  EXPECT_EQ(terminfo_missing, terminfo_read(&e, (dir + "/nosuch").c_str()));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(terminfo_damaged, terminfo_read(&e, dir.c_str()));
  EXPECT_EQ(damage_not_a_file, e.damage);
  EXPECT_EQ(terminfo_damaged, terminfo_read(&e, "/dev/null"));
  EXPECT_EQ(damage_not_a_file, e.damage);
  write_file(dir + "/long", std::string(terminfo_max_size + 1, '\0'));
  EXPECT_EQ(terminfo_damaged, terminfo_read(&e, (dir + "/long").c_str()));
  EXPECT_EQ(damage_too_long, e.damage);
  EXPECT_STREQ("not a plain file", terminfo_damage_text(damage_not_a_file));
  EXPECT_STREQ("not a compiled terminfo entry", terminfo_strerror(terminfo_damaged));
  remove_tree(dir);
}

}  // namespace
