// Moving folders: one rename on the same file system; across file systems a copy through a
// hidden sibling, then the source removed; no copy for any other rename failure, so an occupied
// destination is never merged into. A fault at any call of the copying move loses nothing.
#include "fs/folder_move.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/sync_order.h"
#include "support/tree_snapshot.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;

struct MoveFixture {
  MoveFixture() {
    write_file(source / "SKILL.md", "skill");
    write_file(source / "scripts" / "run.sh", "#!/bin/sh", 0755);
    write_file(dir / "elsewhere" / "x.md", "outside");
    // Taken before the link is made, so it describes what a copy should hold. A test that needs to
    // prove the source untouched has to take its own snapshot, which includes the link.
    original = snapshot_tree(source);
    make_link(dir / "elsewhere", source / "link");
  }
  TempDir dir;
  stdfs::path source = dir / "space" / "skill";
  // The parent other/new does not exist, so the move must create it before it can put anything
  // there.
  stdfs::path destination = dir / "other" / "new" / "skill";
  TreeSnapshot original;  // without the link, which a copy leaves out
};

// Renames fail as between two file systems.
void across_file_systems(FaultyFileOps& ops) {
  ops.fail_when([](const testing::FileCall& call) -> std::optional<int> {
    // Fails calls logged as "rename" whatever their paths. A copying move still succeeds under
    // this rule, so its last step into place has to go through another operation.
    if (call.op == "rename") return EXDEV;
    return std::nullopt;
  });
}

TEST(FolderMoveTest, SameFileSystemIsOneRename) {
  MoveFixture f;
  struct stat before {};
  ASSERT_EQ(stat(f.source.c_str(), &before), 0);
  FaultyFileOps ops;
  const auto moved = move_dir_by_copy(f.source, f.destination, ops);
  ASSERT_TRUE(moved.has_value()) << moved.error().text;
  struct stat after {};
  ASSERT_EQ(stat(f.destination.c_str(), &after), 0);
  // A rename keeps the folder's inode, while a copy would get a new one, so equal numbers show
  // that the same folder moved.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ops.count("copy_file"), 0u);
  EXPECT_FALSE(stdfs::exists(f.source));
}

TEST(FolderMoveTest, AcrossFileSystemsCopiesThenRemovesTheSource) {
  MoveFixture f;
  FaultyFileOps ops;
  across_file_systems(ops);
  const auto moved = move_dir_by_copy(f.source, f.destination, ops);
  ASSERT_TRUE(moved.has_value()) << moved.error().text;
  EXPECT_EQ(snapshot_tree(f.destination), f.original);
  EXPECT_FALSE(stdfs::exists(f.source));
  // Removing the source must unlink its link without entering the folder behind it. A snapshot of
  // a single file has one entry, under the empty key.
  EXPECT_EQ(snapshot_tree(f.dir / "elsewhere" / "x.md").at(""), "file 0644 outside");
  EXPECT_TRUE(names_with_prefix(f.destination.parent_path(), ".velmor-").empty());
}

TEST(FolderMoveTest, AcrossFileSystemsTheCopyIsSyncedBeforeTheSourceGoes) {
  MoveFixture f;
  FaultyFileOps ops;
  across_file_systems(ops);
  ASSERT_TRUE(move_dir_by_copy(f.source, f.destination, ops).has_value());
  // Without this order a power loss just after the removal could take both: the source gone and
  // the copy not yet on disk.
  testing::expect_synced_before_removal(
      ops, f.destination, [&](const stdfs::path& path) { return path == f.source; });
}

TEST(FolderMoveTest, NeverMergesIntoAnOccupiedDestination) {
  for (const bool cross : {false, true}) {
    SCOPED_TRACE(cross ? "across file systems" : "same file system");
    MoveFixture f;
    // The destination must hold something, because rename may replace an empty folder on POSIX
    // systems and would then succeed.
    write_file(f.destination / "SKILL.md", "someone else's");
    const auto occupant = snapshot_tree(f.destination);
    // Includes the link, unlike the fixture's own snapshot, so the source must be unchanged down
    // to its links.
    const auto source_before = snapshot_tree(f.source);
    FaultyFileOps ops;
    if (cross) across_file_systems(ops);
    const auto moved = move_dir_by_copy(f.source, f.destination, ops);
    ASSERT_FALSE(moved.has_value());
    // Both sides must stay as they were: nothing added to the occupant, and nothing removed from
    // the source, even after a copy had been prepared.
    EXPECT_EQ(snapshot_tree(f.destination), occupant);
    EXPECT_EQ(snapshot_tree(f.source), source_before);
    EXPECT_TRUE(names_with_prefix(f.destination.parent_path(), ".velmor-").empty());
  }
}

TEST(FolderMoveTest, OtherRenameFailuresCopyNothing) {
  MoveFixture f;
  const auto source_before = snapshot_tree(f.source);
  FaultyFileOps ops;
  // Any error other than EXDEV ends the move. Copying after a refusal such as EACCES would work
  // around it, so the bare system text is returned and no file is copied.
  ops.fail_when([](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "rename") return EACCES;
    return std::nullopt;
  });
  const auto moved = move_dir_by_copy(f.source, f.destination, ops);
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error().text, std::system_category().message(EACCES));
  EXPECT_EQ(ops.count("copy_file"), 0u);
  EXPECT_EQ(snapshot_tree(f.source), source_before);
  EXPECT_FALSE(stdfs::exists(f.destination));
}

TEST(FolderMoveTest, FailedSourceRemovalKeepsTheCompleteCopy) {
  MoveFixture f;
  FaultyFileOps ops;
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "rename") return EXDEV;
    // Limited to the source's path, so that removing anything else, such as a temporary copy,
    // still works.
    if (call.op == "remove_tree" && call.path == f.source) return EBUSY;
    return std::nullopt;
  });
  const auto moved = move_dir_by_copy(f.source, f.destination, ops);
  ASSERT_FALSE(moved.has_value());
  // The move reports failure although the copy is complete. A caller must therefore not take an
  // error to mean that the destination is empty.
  EXPECT_EQ(moved.error().text, "复制完成但源目录删除失败 " + f.source.string() + ": " +
                                    std::system_category().message(EBUSY));
  EXPECT_EQ(snapshot_tree(f.destination), f.original);
}

TEST(FolderMoveTest, FaultAtAnyCallOfACopyingMoveLosesNothing) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    MoveFixture f;
    const auto source_before = snapshot_tree(f.source);
    // Set on the ops handed in by the sweep, so each run takes the copying path and meets its
    // fault there.
    across_file_systems(ops);
    const auto moved = move_dir_by_copy(f.source, f.destination, ops);
    // The two flags are taken apart because after a failed removal the source may be partly gone.
    // That is acceptable only while the copy is complete.
    const bool source_whole = snapshot_tree(f.source) == source_before;
    const bool copy_whole = snapshot_tree(f.destination) == f.original;
    if (moved) {
      EXPECT_TRUE(copy_whole);
      EXPECT_FALSE(stdfs::exists(f.source));
    } else {
      // Either the source is whole and nothing stands at the destination, or the copy is
      // complete and only the source's removal failed.
      EXPECT_TRUE((source_whole && !stdfs::exists(f.destination)) || copy_whole);
    }
    // Required after success and failure alike: whichever call fails, the hidden copy must not
    // stay behind beside the destination.
    EXPECT_TRUE(names_with_prefix(f.destination.parent_path(), ".velmor-").empty());
  });
}

}  // namespace
}  // namespace velmor::fs
