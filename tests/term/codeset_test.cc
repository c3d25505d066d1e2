// The locale's codeset, read from locales made with localedef: each codeset its own, C1
// controls never taken for characters.
#include "term/codeset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process_run.h"
#include "test_locale.h"

namespace {

// In a child with env's locale: the codeset's name, whether it is UTF-8, then byte=code point
// for the bytes asked about.
std::string read_in(const std::vector<std::string>& env, const std::vector<int>& bytes) {
  process_result r = run_in_child([&] {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    uint32_t high[128];
    codeset_read_high(high);
    std::printf("%s %d", codeset_name().c_str(), codeset_is_utf8() ? 1 : 0);
    for (int b : bytes) std::printf(" %02X=%04X", b, high[b - 0x80]);
  });
  return r.out;
}

}  // namespace

TEST(Codeset, EachLocaleItsOwnCharacters) {
  std::string dir = make_temp_dir();
  static const struct {
    const char* source;
    const char* charmap;
    std::vector<int> bytes;
    const char* want;
  } cases[] = {
      {"fr_FR",
       "ISO-8859-1",
       {0x80, 0x9B, 0x9F, 0xA0, 0xC9, 0xE9},
       "ISO-8859-1 0 80=0000 9B=0000 9F=0000 A0=00A0 C9=00C9 E9=00E9"},
      {"el_GR",
       "ISO-8859-7",
       {0xC1, 0xE5, 0xF2, 0xFF},
       "ISO-8859-7 0 C1=0391 E5=03B5 F2=03C2 FF=0000"},
      {"ru_RU", "KOI8-R", {0x80, 0xD2, 0xF2, 0xE1}, "KOI8-R 0 80=2500 D2=0440 F2=0420 E1=0410"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charmap);
    std::vector<std::string> env = make_locale(dir, c.source, c.charmap);
    ASSERT_FALSE(env.empty()) << "localedef";
    EXPECT_EQ(c.want, read_in(env, c.bytes));
  }
  EXPECT_EQ("UTF-8 1", read_in({"LANG=C.UTF-8", "LC_ALL="}, {}));
  remove_tree(dir);
}

// The system's UTF-8 locale is known by its table alone; a name is still taken as the C library
// takes it, and one that is not installed leaves C.
TEST(Codeset, TheEnvironmentNamesTheLocaleAsTheCLibraryReadsIt) {
  static const struct {
    std::vector<std::string> env;
    const char* want;
  } cases[] = {
      {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, "UTF-8 1"},
      {{"LC_ALL=", "LC_CTYPE=C.utf8", "LANG=C"}, "UTF-8 1"},
      {{"LC_ALL=", "LC_CTYPE=C", "LANG=C.UTF-8"}, "ANSI_X3.4-1968 0"},
      {{"LC_ALL=C", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, "ANSI_X3.4-1968 0"},
      {{"LC_ALL=POSIX", "LANG=C.UTF-8"}, "ANSI_X3.4-1968 0"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_YY.UTF-8"}, "ANSI_X3.4-1968 0"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=/usr/lib/locale/C.utf8"}, "ANSI_X3.4-1968 0"},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8", "LOCPATH=/nonexistent"}, "UTF-8 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.back());
    EXPECT_EQ(c.want, read_in(c.env, {}));
  }
}

TEST(Codeset, UTF8LocaleTable) {
  static const struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"C.UTF-8", "/usr/lib/locale/C.utf8/LC_CTYPE"},
      {"en_US.utf8", "/usr/lib/locale/en_US.utf8/LC_CTYPE"},
      {"el_GR.UTF8", "/usr/lib/locale/el_GR.utf8/LC_CTYPE"},
      {"sr_RS.UTF-8@latin", "/usr/lib/locale/sr_RS.utf8@latin/LC_CTYPE"},
      {"de_DE.ISO-8859-1", ""},
      {"de_DE.UTF-16", ""},
      {"de_DE@euro", ""},
      {"de_DE", ""},
      {"C", ""},
      {"", ""},
      {".UTF-8", ""},
      {"../../tmp/x.UTF-8", ""},
      {"a/b.UTF-8", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, utf8_locale_table(c.name)) << c.name;
  EXPECT_EQ("", utf8_locale_table((std::string(300, 'a') + ".UTF-8").c_str()));
}
