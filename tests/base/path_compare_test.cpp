// Lexical path comparison: trailing and doubled separators, "." and "..", and the name and parent
// rules where the standard path type differs.
#include "base/path_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace velmor {
namespace {

// Only the text is compared; nothing is looked up on disk. That is why "a/../b" and "b" differ: if
// "a" were a link, ".." could lead somewhere else. A "." is dropped in the middle, at the end and
// after the root, while one that opens a relative path counts as a component.
TEST(PathCompareTest, EqualComponents) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"/a/b", "/a/b", true},   {"/a/b/", "/a/b", true},
      {"/a//b", "/a/b", true},  {"//a/b", "/a/b", true},
      {"/a/./b", "/a/b", true}, {"/a/b/.", "/a/b", true},
      {"./a", "a", false},  // a leading "." stays
      {"./a", ".//a", true},    {"/./a", "/a", true},
      {"a/../b", "b", false},  // ".." is never folded
      {"a/..", "a/..", true},   {"/a", "a", false},
      {"/A/b", "/a/b", false},  {"", "", true},
      {"/", "//", true},        {"/", "", false},
      {"a\\b", "a/b", false},  // a backslash is part of a name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // The text and path overloads must agree. The second call swaps the arguments, which also
    // shows that the order does not matter.
    EXPECT_EQ(path_equal_components(std::string_view(c.a), std::string_view(c.b)), c.equal);
    EXPECT_EQ(path_equal_components(std::filesystem::path(c.b), std::filesystem::path(c.a)),
              c.equal);
  }
}

// Whole components are matched, not characters: "/r/.spaces2/x" begins with the characters of
// "/r/.spaces", but its second component is another name. A path starts with itself, and an empty
// base has no components, so it fits everything. The root counts as a component, so "r/x" does not
// start with "/".
TEST(PathCompareTest, StartsWith) {
  struct Case {
    const char* path;
    const char* base;
    bool starts;
  } cases[] = {
      {"/r/.spaces/ws/x", "/r/.spaces", true},
      {"/r/.spaces", "/r/.spaces", true},
      {"/r/.spaces/", "/r/.spaces", true},
      {"/r/.spaces", "/r/.spaces/", true},
      {"/r/.spaces2/x", "/r/.spaces", false},
      {"/r", "/r/.spaces", false},
      {"/r//.spaces/x", "/r/.spaces", true},
      {"/r/./.spaces/x", "/r/.spaces", true},
      {"/r/a/../b", "/r/b", false},
      {"/r/x", "/", true},
      {"r/x", "/", false},
      {"/anything", "", true},
      {"/R/x", "/r", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " / " + c.base);
    EXPECT_EQ(path_starts_with(std::string_view(c.path), std::string_view(c.base)), c.starts);
    EXPECT_EQ(path_starts_with(std::filesystem::path(c.path), std::filesystem::path(c.base)),
              c.starts);
  }
}

// Trailing separators are ignored, so "a/b/" is named "b", where std::filesystem gives an empty
// name. A final ".." is no name but still has a parent, "a" for "a/..". In "a/." the dot vanishes
// first, leaving name "a" and parent "".
TEST(PathCompareTest, FileNameAndParent) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
    // No value and "" differ: "/" and the empty path have no parent at all, while the parent of
    // the single name "name" is the empty path.
    std::optional<std::string> parent;
  } cases[] = {
      {"a/b/", "b", "a"},
      {"a/b", "b", "a"},
      {"/a/b//", "b", "/a"},
      {"/a", "a", "/"},
      {"/", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"name", "name", ""},
      {"a/..", std::nullopt, "a"},
      {"..", std::nullopt, ""},
      {".", std::nullopt, ""},
      {"a/.", "a", ""},
      {"/a/./b", "b", "/a"},
      {"x/.hidden", ".hidden", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto name = path_file_name(std::string_view(c.path));
    EXPECT_EQ(name ? std::optional<std::string>(std::string(*name)) : std::nullopt, c.name);
    const auto as_path = path_file_name(std::filesystem::path(c.path));
    EXPECT_EQ(as_path ? std::optional<std::string>(as_path->native()) : std::nullopt, c.name);
    const auto parent = path_parent(std::filesystem::path(c.path));
    // native() compares the exact text. Comparing as paths would treat doubled separators as equal
    // and hide any left in the result.
    EXPECT_EQ(parent ? std::optional<std::string>(parent->native()) : std::nullopt, c.parent);
  }
}

}  // namespace
}  // namespace velmor
