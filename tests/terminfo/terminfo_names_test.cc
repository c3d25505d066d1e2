// The standard capability names are the library's, in its order, and each is found by name.
#include "terminfo/terminfo_names.h"

#include <gtest/gtest.h>

#include <string>

// Last: term.h defines a macro for every capability's long name.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

// Holds three tables of capability names against the terminfo library's own arrays, position by
// position, and feeds each name back to its index function, so table and lookup must agree. A
// second test asks all three lookups for the same names and expects -1 from each kind the name
// does not belong to.
template <int n>
void expect_library_list(const char* const (&ours)[n], const char* const* library,
                         int (*index)(const char*)) {
  for (int i = 0; i < n; ++i) {
    // Stops at the library's closing null, since a longer table of ours would otherwise read past
    // it.
    ASSERT_NE(nullptr, library[i]) << "the library has fewer names than " << n;
    EXPECT_STREQ(library[i], ours[i]) << i;
    EXPECT_EQ(i, index(ours[i])) << ours[i];
  }
  // Equal lengths show here: the entry after our last must be the null that ends the library's
  // array.
  EXPECT_EQ(nullptr, library[n]) << "the library has more names than " << n;
}

TEST(TerminfoNames, AreTheLibrarysInItsOrder) {
  expect_library_list(terminfo_flag_names, boolnames, terminfo_flag_index);
  expect_library_list(terminfo_number_names, numnames, terminfo_number_index);
  expect_library_list(terminfo_string_names, strnames, terminfo_string_index);
}

TEST(TerminfoNames, AreFoundOnlyInTheirOwnKind) {
  static const struct {
    const char* name;
    int flag, number, string;
  } cases[] = {
      {"am", 1, -1, -1},      {"bw", 0, -1, -1},   {"OTxr", 43, -1, -1},   {"cols", -1, 0, -1},
      {"colors", -1, 13, -1}, {"cup", -1, -1, 10}, {"kmous", -1, -1, 355}, {"cbt", -1, -1, 0},
      {"XM", -1, -1, -1},     {"", -1, -1, -1},    {"cu", -1, -1, -1},     {"cupp", -1, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.flag, terminfo_flag_index(c.name)) << c.name;
    EXPECT_EQ(c.number, terminfo_number_index(c.name)) << c.name;
    EXPECT_EQ(c.string, terminfo_string_index(c.name)) << c.name;
  }
}

}  // namespace
