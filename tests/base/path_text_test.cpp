// Path texts: lossy conversion and the portable form.
#include "base/path_text.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

// Only slashes at the end go, and a path of nothing but slashes keeps one, so "//" becomes "/".
// Dots are not folded: "/a/./" becomes "/a/.". A backslash is an ordinary character.
TEST(PathTextTest, PortableFormTrimsTrailingSlashesOnly) {
  struct Case {
    std::string path;
    std::string want;
  } cases[] = {
      {"", ""},          {"/", "/"},           {"//", "/"},         {"/a/b/", "/a/b"},
      {"/a/b//", "/a/b"}, {"a/", "a"},          {"/a\\", "/a\\"},    {"/a/./", "/a/."},
      {"rel", "rel"},    {"/a b/c", "/a b/c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(portable_path_string(c.path), c.want);
  }
}

// 0xE9 opens a three-byte UTF-8 sequence but nothing follows it, so it becomes U+FFFD (EF BF BD).
// The complete sequence E4 B8 AD passes unchanged.
TEST(PathTextTest, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(path_text(std::string("/tmp/caf\xE9")), "/tmp/caf\xEF\xBF\xBD");
  EXPECT_EQ(path_text(std::string("/tmp/\xE4\xB8\xAD")), "/tmp/\xE4\xB8\xAD");
  EXPECT_EQ(portable_path_string(std::string("/x\xFF/")), "/x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace velmor
