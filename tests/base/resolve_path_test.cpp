// Path resolution on the real disk: links anywhere on the way, relative steps, and the failures
// realpath(3) gives, whichever way the answer is found.
#include "base/resolve_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;

// The inputs are built from home.root() and the expected paths from its canonical form, so the
// test also holds when the temporary root lies behind a link.
TEST(ResolvePathTest, FollowsEveryLinkAndAgreesWithRealpathOnFailures) {
  testing::TempHome home;
  // The temporary root itself may lie behind a link (/tmp on some systems).
  const stdfs::path real = stdfs::canonical(home.root());
  stdfs::create_directories(real / "a" / "b");
  std::ofstream(real / "a" / "b" / "file.txt") << "x";
  stdfs::create_directory_symlink(real / "a", real / "to-a");
  // A relative target is read from the folder holding the link, so "b" here means a/b and not a
  // folder beside "a".
  stdfs::create_directory_symlink("b", real / "a" / "rel-b");
  // This link passes through the two above: "to-a" becomes "a", then "rel-b" becomes "b", which
  // ends at a/b/file.txt.
  stdfs::create_symlink(real / "to-a" / "rel-b" / "file.txt", real / "chain");
  stdfs::create_symlink(real / "gone", real / "dangling");
  stdfs::create_symlink("loop", real / "loop");

  // The row with the NUL gives its length, 3, because a plain literal would end at "a". The system
  // would also stop reading there, so such a path has to be refused with EINVAL and not resolved
  // as "a".
  struct Case {
    const char* name;
    stdfs::path path;
    stdfs::path resolved;  // empty when it must fail
    int error = 0;
  } const cases[] = {
      {"a plain folder", home.root() / "a" / "b", real / "a" / "b"},
      {"links in the middle", home.root() / "to-a" / "rel-b" / "file.txt",
       real / "a" / "b" / "file.txt"},
      {"a chain of links at the end", home.root() / "chain", real / "a" / "b" / "file.txt"},
      {"relative steps", home.root() / "a" / "b" / ".." / "." / "b", real / "a" / "b"},
      {"a dangling link", home.root() / "dangling", {}, ENOENT},
      {"a link to itself", home.root() / "loop", {}, ELOOP},
      {"a file taken for a folder", home.root() / "a" / "b" / "file.txt" / "x", {}, ENOTDIR},
      {"nothing at all", home.root() / "missing", {}, ENOENT},
      {"the empty path", "", {}, ENOENT},
      {"a NUL inside", stdfs::path(std::string("a\0b", 3)), {}, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto resolved = resolve_path(c.path);
    // An empty expected path marks a failing row, so the error column is read only in this branch.
    if (c.resolved.empty()) {
      ASSERT_FALSE(resolved.has_value());
      EXPECT_EQ(resolved.error(), c.error);
    } else {
      ASSERT_TRUE(resolved.has_value()) << resolved.error();
      EXPECT_EQ(*resolved, c.resolved);
    }
  }
}

// The answer is absolute and free of links and "..", even though the input is relative and the
// working folder was entered through home.root().
TEST(ResolvePathTest, ARelativePathIsResolvedFromTheWorkingFolder) {
  testing::TempHome home;
  const stdfs::path real = stdfs::canonical(home.root());
  stdfs::create_directories(real / "work" / "inner");
  const stdfs::path before = stdfs::current_path();
  stdfs::current_path(home.root() / "work");
  const auto resolved = resolve_path("inner/../inner");
  // The working folder belongs to the whole process. It is restored before the fatal check, which
  // would otherwise return early and leave later tests inside a temporary folder.
  stdfs::current_path(before);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(*resolved, real / "work" / "inner");
}

}  // namespace
}  // namespace velmor
