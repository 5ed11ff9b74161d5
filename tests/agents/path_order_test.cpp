// Component order of paths, where it differs from plain text order.
#include "agents/path_order.h"

#include <gtest/gtest.h>

namespace velmor::agents {
namespace {

TEST(PathOrderTest, ComparesComponentByComponent) {
  struct Case {
    std::string_view a, b;
    int want;
  } const cases[] = {
      {"/a/x", "/a-b/x", -1},  // "a" < "a-b", although '-' < '/' in the text
      {"/h/.augment", "/h/.augment-code", -1},
      {"/h/.claude", "/h/.claude/", 0},
      {"/h//.claude", "/h/.claude", 0},
      {"/h/./c", "/h/c", 0},
      {"/h/.Claude", "/h/.claude", -1},  // bytes: upper case first
      {"/h", "/h/a", -1},
      {"/z", "a", -1},  // the root before any name
      {"./a", "a", -1},
      {"../a", "a", -1},
      {"/a/\xc3\xa9", "/a/z", 1},  // bytes compare unsigned
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(compare_path_components(c.a, c.b), c.want);
    EXPECT_EQ(compare_path_components(c.b, c.a), -c.want);
  }
}

}  // namespace
}  // namespace velmor::agents
