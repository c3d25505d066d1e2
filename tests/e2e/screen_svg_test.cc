// The README's picture of the screen: screen-svg writes well-formed SVG holding the example
// menu's labels, and the committed picture and text are what it writes today.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "menu/menu_file.h"
#include "process_run.h"

namespace {

// Runs the built screen-svg in a temporary directory and holds its picture and text against the
// committed copies. Both pictures go through expect_picture, which scans the markup with
// xml_fault, regroups the words by position with svg_rows and looks for the labels that
// example_labels loads. The first test feeds xml_fault known good and broken samples, since its
// empty answer means something only if it does report faults.
bool name_char(char c) {
  // The cast keeps bytes above 0x7F, negative where char is signed, within the range isalnum
  // accepts.
  return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' ||
         c == '.';
}

// Character data: no "<", and every "&" starts one of XML's own entities or a character
// reference.
bool good_text(const std::string& s, size_t from, size_t to) {
  static const char* const entities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#"};
  for (size_t i = from; i < to; ++i) {
    if (s[i] == '<') return false;
    if (s[i] != '&') continue;
    bool known = false;
    for (const char* e : entities) known = known || s.compare(i, std::strlen(e), e) == 0;
    // The semicolon must come before the end of this stretch of text; a missing one gives npos,
    // which also fails the test.
    if (!known || s.find(';', i) >= to) return false;
  }
  return true;
}

// A small well-formedness check, enough for what screen-svg writes: one root element, tags
// that nest and match, attributes quoted once each, text with proper entities. Returns "" or
// what is wrong and where.
std::string xml_fault(const std::string& s) {
  size_t at = 0;
  if (s.compare(0, 5, "<?xml") == 0) {
    at = s.find("?>");
    if (at == std::string::npos) return "unended declaration";
    at += 2;
  }
  std::vector<std::string> open;
  int roots = 0;
  while (at < s.size()) {
    size_t lt = s.find('<', at);
    // With no tag left, lt becomes the end of the input, so trailing text passes the same two
    // checks before the loop stops.
    if (lt == std::string::npos) lt = s.size();
    if (!good_text(s, at, lt)) return "bad text before " + std::to_string(lt);
    // The first character that is not blank may be the "<" itself, at lt, or missing altogether
    // (npos); anything earlier is stray text.
    if (open.empty() && s.find_first_not_of(" \n", at) < lt) return "text outside the root";
    if (lt == s.size()) break;
    size_t p = lt + 1;
    bool closing = s[p] == '/';
    if (closing) ++p;
    size_t name_end = p;
    while (name_end < s.size() && name_char(s[name_end])) ++name_end;
    // A "<" at the very end lands here too: s[p] then reads the string's terminating null and no
    // name follows.
    if (name_end == p) return "tag without a name at " + std::to_string(lt);
    std::string name = s.substr(p, name_end - p);
    p = name_end;
    std::map<std::string, int> seen;
    for (;;) {
      while (p < s.size() && (s[p] == ' ' || s[p] == '\n')) ++p;
      if (p >= s.size()) return "unended tag " + name;
      if (s[p] == '>' || s.compare(p, 2, "/>") == 0) break;
      if (closing) return "attribute in closing tag " + name;
      size_t a = p;
      while (p < s.size() && name_char(s[p])) ++p;
      if (p == a || s.compare(p, 2, "=\"") != 0) return "bad attribute in " + name;
      // The count is 0 the first time a name is met, so only a repeat within the same tag is a
      // fault.
      if (seen[s.substr(a, p - a)]++) return "attribute given twice in " + name;
      size_t q = s.find('"', p + 2);
      if (q == std::string::npos || !good_text(s, p + 2, q)) return "bad value in " + name;
      p = q + 1;
    }
    bool empty = s[p] == '/';
    at = p + (empty ? 2 : 1);
    if (closing) {
      // Only the innermost open element may close: in <svg><text>x</svg></text> the back is text
      // when </svg> arrives, so that tag is reported.
      if (open.empty() || open.back() != name) return "unmatched </" + name + ">";
      open.pop_back();
    } else if (!empty) {
      // An element counts as a root when nothing is open around it, whether it has content or,
      // below, closes itself; <svg/><svg/> therefore gives 2 and fails at the end.
      if (open.empty()) ++roots;
      open.push_back(name);
    } else if (open.empty()) {
      ++roots;
    }
  }
  if (!open.empty()) return "unclosed <" + open.back() + ">";
  return roots == 1 ? "" : "not one root element";
}

// The words the picture's text elements hold, joined per row in the order of their columns.
std::vector<std::string> svg_rows(const std::string& svg) {
  // Keyed by y, then x, so walking the maps gives rows from top to bottom and words from left to
  // right, whatever order the elements were written in.
  std::map<int, std::map<int, std::string>> cells;
  for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
    // The 3 skips the attribute's name, equals sign and opening quote; atoi stops by itself at the
    // closing quote.
    int x = std::atoi(svg.c_str() + svg.find("x=\"", at) + 3);
    int y = std::atoi(svg.c_str() + svg.find("y=\"", at) + 3);
    size_t from = svg.find('>', at) + 1;
    cells[y][x] = svg.substr(from, svg.find("</text>", from) - from);
  }
  std::vector<std::string> rows;
  for (const auto& [y, words] : cells) {
    std::string row;
    // A single space joins neighbours, so a label split over several text elements can still be
    // found whole.
    for (const auto& [x, word] : words) row += (row.empty() ? "" : " ") + word;
    rows.push_back(row);
  }
  return rows;
}

// The labels as the shell's own loader reads them from the example menu.
std::vector<std::string> example_labels() {
  menu_file menu;
  std::vector<std::string> labels;
  // A failed load gives an empty list, which the count in expect_picture turns into a failure.
  if (menu_file_load(VZ_SOURCE_DIR "/examples/vurudoza.asc", &menu) != menu_loaded) return labels;
  const menu_item* item = menu.first;
  // The items form a ring, so the walk ends on coming back to the first one. The labels are copied
  // into strings before the menu is released.
  do {
    labels.emplace_back(item->label);
    item = item->next;
  } while (item != menu.first);
  release_menu(menu.first);
  return labels;
}

void expect_picture(const std::string& svg, const std::string& what) {
  EXPECT_EQ("", xml_fault(svg)) << what;
  std::vector<std::string> rows = svg_rows(svg);
  std::vector<std::string> labels = example_labels();
  // Without this count an empty list would pass the loop below unnoticed. A failed ASSERT leaves
  // only this function; the calling test goes on.
  ASSERT_EQ(6u, labels.size());
  for (const auto& label : labels) {
    bool found = false;
    for (const auto& row : rows) found = found || row.find(label) != std::string::npos;
    EXPECT_TRUE(found) << what << ": no label " << label;
  }
}

}  // namespace

TEST(ScreenSvg, TheCheckSeesBrokenXml) {
  const struct {
    const char* xml;
    bool good;
  } cases[] = {
      {"<svg a=\"1\"><text>x &amp; y</text></svg>", true},
      {"<?xml version=\"1.0\"?>\n<svg/>\n", true},
      {"<svg><text>x</svg></text>", false},
      {"<svg><text>x & y</text></svg>", false},
      {"<svg a=\"1\" a=\"2\"/>", false},
      {"<svg a=1/>", false},
      {"<svg><g></svg>", false},
      {"<svg/><svg/>", false},
      {"<svg>x<y</svg>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.good, xml_fault(c.xml).empty()) << c.xml;
}

TEST(ScreenSvg, PictureIsWellFormedHoldsTheLabelsAndMatchesTheCommittedOne) {
  std::string dir = make_temp_dir();
  process_result r =
      run_process({VZ_BUILD_DIR "/screen-svg", dir + "/screen.svg", dir + "/screen.txt"}, dir);
  ASSERT_EQ(0, r.status) << r.err;
  std::string svg = read_file(dir + "/screen.svg");
  expect_picture(svg, "written now");
  std::string committed = read_file(VZ_SOURCE_DIR "/docs/screen.svg");
  expect_picture(committed, "docs/screen.svg");
  // Comparing inside EXPECT_TRUE keeps a failure down to the message, where EXPECT_EQ would print
  // the contents of both pictures.
  EXPECT_TRUE(svg == committed) << "docs/screen.svg is out of date: run make docs";
  EXPECT_TRUE(read_file(dir + "/screen.txt") == read_file(VZ_SOURCE_DIR "/docs/screen.txt"))
      << "docs/screen.txt is out of date: run make docs";
  // The validator proper, where the machine has one.
  if (access("/usr/bin/xmllint", X_OK) == 0) {
    std::string command = "/usr/bin/xmllint --noout " + dir + "/screen.svg";
    EXPECT_EQ(0, std::system(command.c_str()));
  }
  remove_tree(dir);
}
