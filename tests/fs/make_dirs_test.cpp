// Creating folders with their missing parents: existing folders and links to folders are fine,
// anything else in the way fails with its errno.
#include "fs/make_dirs.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/remove_tree.h"
#include "support/deep_folder.h"
#include "support/fixture_tree.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::TempDir;
using testing::write_file;

// Calls make_dirs on real folders and checks either that the folder exists afterwards or which
// errno came back. The cases cover missing parents, links, a very deep path on a small stack, and
// files or dangling links in the way.
TEST(MakeDirsTest, CreatesWhatIsMissingAndAcceptsFolders) {
  TempDir dir;
  stdfs::create_directory(dir / "real");
  make_link("real", dir / "link");
  // The second path is the first with a trailing separator, so it finds everything made already.
  // The last one creates its folder through the link, inside real.
  for (const stdfs::path& folder : {dir / "a" / "b" / "c", dir / "a" / "b" / "c" / "", dir / "real",
                                    dir / "link", dir / "link" / "below"}) {
    SCOPED_TRACE(folder.string());
    ASSERT_TRUE(make_dirs(folder).has_value());
    EXPECT_TRUE(stdfs::is_directory(folder));
  }
  EXPECT_TRUE(stdfs::is_directory(dir / "real" / "below"));
}

TEST(MakeDirsTest, MakesTwoThousandMissingLevelsOnASmallStack) {
  TempDir dir;
  stdfs::path folder = dir / "top";
  for (int i = 0; i < 2'000; ++i) folder /= "d";
  platform::OsResult<void> made;
  // 128 KiB over 2,000 levels leaves about 65 bytes a level, so an implementation that recursed
  // once per level would overflow this stack.
  testing::run_on_small_stack([&] { made = make_dirs(folder); }, 128 * 1024);
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_TRUE(stdfs::is_directory(folder));
  EXPECT_FALSE(remove_tree(dir / "top"));  // deeper than the fixture's own clean-up goes
}

TEST(MakeDirsTest, RefusesWhatIsNotAFolder) {
  TempDir dir;
  write_file(dir / "file", "x");
  make_link("file", dir / "file-link");
  make_link("nowhere", dir / "dangling");
  // The error tells the obstacles apart: EEXIST for a file as the last part, ENOTDIR for a file
  // further up, ENOENT for a link leading nowhere.
  struct Case {
    stdfs::path folder;
    int error;
  } cases[] = {
      {dir / "file", EEXIST},
      {dir / "file-link", EEXIST},
      {dir / "file" / "below", ENOTDIR},
      {dir / "dangling", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string());
    const auto made = make_dirs(c.folder);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error(), c.error);
  }
}

}  // namespace
}  // namespace velmor::fs
