// The PATH walker: every non-empty element in order, as a prefix, however long.
#include "platform/path_walk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Visits until the element "stop", gathering each prefix in brackets.
int gather(const std::string& prefix, void* context) {
  *static_cast<std::string*>(context) += "[" + prefix + "]";
  return prefix == "stop/" ? 7 : 0;
}

}  // namespace

TEST(PathWalk, ElementsInOrderAsPrefixes) {
  static const struct {
    const char* list;
    const char* seen;
    int result;
  } cases[] = {
      {"a::b:", "[a/][b/]", 0},  // empty elements, the last one included, are skipped
      {"/usr/bin/:/bin", "[/usr/bin/][/bin/]", 0},
      {"/", "[/]", 0},
      {"::", "", 0},
      {"", "", 0},
      {"a:stop:b", "[a/][stop/]", 7},  // the first nonzero visit ends the walk with its value
  };
  for (const auto& c : cases) {
    std::string seen;
    EXPECT_EQ(c.result, path_walk(c.list, gather, &seen)) << c.list;
    EXPECT_EQ(c.seen, seen) << c.list;
  }
  std::string seen;
  EXPECT_EQ(0, path_walk(nullptr, gather, &seen));
  EXPECT_EQ("", seen);
}

TEST(PathWalk, LongElementsAndListsArriveWhole) {
  std::string list, expected;
  for (int i = 0; i < 300; ++i) {
    std::string element = "/d" + std::to_string(i) + std::string(i * 20, 'x');
    list += element + ":";
    expected += "[" + element + "/]";
  }
  ASSERT_GT(list.size(), 800000u);
  std::string seen;
  EXPECT_EQ(0, path_walk(list.c_str(), gather, &seen));
  EXPECT_EQ(expected, seen);
}
