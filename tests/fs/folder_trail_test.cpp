// Folders made on the way to a place: made from the top down, taken away again deepest first
// unless kept, never while something was put inside, and never folders that were there before.
#include "fs/folder_trail.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::snapshot_tree;
using testing::TempDir;
using testing::write_file;

// Exercises FolderTrail as a scope guard: make_dirs creates what is missing, and the destructor
// takes those folders away unless keep() was called. Each test holds the trail in an inner block
// and checks the disk after that block, when the destructor has run. The TempDir is declared
// outside it, so it outlives the trail.
TEST(FolderTrailTest, MakesTheMissingFoldersAndRemovesThemUnlessKept) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "dropped");
    TempDir dir;
    stdfs::create_directories(dir / "a");
    {
      FolderTrail trail;
      ASSERT_TRUE(trail.make_dirs(dir / "a/b/c/d"));
      EXPECT_TRUE(stdfs::is_directory(dir / "a/b/c/d"));
      if (keep) trail.keep();
    }
    EXPECT_EQ(stdfs::is_directory(dir / "a/b/c/d"), keep);
    EXPECT_EQ(stdfs::exists(dir / "a/b"), keep);
    // This folder existed before the trail, so it stays in both rounds.
    EXPECT_TRUE(stdfs::is_directory(dir / "a"));
  }
}

TEST(FolderTrailTest, AFolderThatGotContentStaysWithItsParents) {
  TempDir dir;
  {
    FolderTrail trail;
    ASSERT_TRUE(trail.make_dirs(dir / "a/b/c"));
    write_file(dir / "a/b/kept.txt", "x");
  }
  // The empty c goes, but b now holds a file, so b and its parent a stay.
  EXPECT_FALSE(stdfs::exists(dir / "a/b/c"));
  EXPECT_TRUE(stdfs::is_regular_file(dir / "a/b/kept.txt"));
}

TEST(FolderTrailTest, AFolderBehindALinkEndsTheWalkAndAFileInTheWayFails) {
  TempDir dir;
  stdfs::create_directories(dir / "real");
  make_link(dir / "real", dir / "via");
  write_file(dir / "file", "x");
  {
    FolderTrail trail;
    ASSERT_TRUE(trail.make_dirs(dir / "via/new"));
    EXPECT_TRUE(stdfs::is_directory(dir / "real/new"));
    // A failed call on the same trail does not make it forget real/new from the call before; that
    // folder is still removed at the end of the block.
    auto blocked = trail.make_dirs(dir / "file/sub");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), ENOTDIR);
  }
  EXPECT_FALSE(stdfs::exists(dir / "real/new"));
  EXPECT_TRUE(stdfs::is_symlink(dir / "via"));
}

TEST(FolderTrailTest, AFailedStepTakesAwayWhatWasMadeBeforeIt) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    TempDir dir;
    const auto before = snapshot_tree(dir.path());
    {
      FolderTrail trail(ops);
      if (trail.make_dirs(dir / "a/b/c")) {
        EXPECT_TRUE(stdfs::is_directory(dir / "a/b/c"));
        return;
      }
    }
    // Reached only when make_dirs failed, and after the trail has been destroyed.
    EXPECT_EQ(snapshot_tree(dir.path()), before);
  });
}

}  // namespace
}  // namespace velmor::fs
