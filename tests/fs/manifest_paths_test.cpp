// The strict rule for received manifest paths and the check for built ones.
#include "fs/manifest_paths.h"

#include <gtest/gtest.h>

namespace velmor::fs {
namespace {

// Runs two path rules over tables of accepted and refused paths. The strict rule answers with a
// bool, while the looser check returns an error naming the path. Forms such as a backslash inside
// a path, a doubled slash, a leading "./" or "C:x" fail the first and pass the second.
TEST(ManifestPathsTest, StrictRule) {
  struct Case {
    std::string path;
    bool passes;
  } cases[] = {
      {"skills/a.md", true},
      {"a b.md", true},
      {"SKILL.md", true},
      {".hidden/x", true},
      {"a/b/c/d.md", true},
      {" lead", true},
      {"技能/说明.md", true},
      {"ab:c", true},  // only a second byte ":" names a drive
      {"a:b", false},
      {"/a.md", false},
      {"\\a.md", false},
      {"a\\b.md", false},
      {"a//b.md", false},
      {"a/", false},
      {"./a.md", false},
      {"a/./b.md", false},
      {"a/../b.md", false},
      {"..", false},
      {"C:a.md", false},
      {"c:", false},
      {"   ", false},
      {"\t\u3000", false},
      {"", false},
      {"a\tb.md", false},
      {std::string("a\0b", 3), false},
      {"a\x1f", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(passes_strict_path_rule(c.path), c.passes);
  }
}

TEST(ManifestPathsTest, CheckManifestPath) {
  // A backslash counts as a separator here, so "a\\..\\b" is refused like "a/../b". Only a whole
  // part equal to ".." is refused, so "..a/b.." passes. "C:x" passes but "C:\\x", which starts at
  // a drive's root, does not.
  struct Case {
    std::string path;
    bool passes;
  } cases[] = {
      {"a/b.md", true},
      {"a\\b.md", true},
      {"C:x", true},
      {"a//b", true},
      {"./a", true},
      {"..a/b..", true},
      {"..\\x", false},
      {"a/../b", false},
      {"a\\..\\b", false},
      {"..", false},
      {"C:\\x", false},
      {"c:/x", false},
      {"\\\\server\\share", false},
      {"\\\\?\\C:\\x", false},
      {"/etc/passwd", false},
      {"a\nb", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto r = check_manifest_path(c.path);
    EXPECT_EQ(r.has_value(), c.passes);
    if (!r) {
      // The refused path is repeated unchanged, control characters included.
      EXPECT_EQ(r.error().text, "Manifest 包含不安全路径: " + c.path);
    }
  }
}

}  // namespace
}  // namespace velmor::fs
