// Copying a skill folder into another folder: the copy holds exactly the manifest's files with
// their modes, the result carries the manifest and the copy's path, an existing copy is replaced
// whole or kept, and overlapping folders are refused before anything is created.
#include "library_store/skill_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;
using testing::expected_content_hash;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;

// Copies a small skill folder with copy_skill_into_dir and judges the outcome by comparing
// snapshots of the trees on disk. The fixture builds the source, records its tree last, and holds
// the tree that a finished copy must have; the destination's parent is left missing, so the call
// has to create it. Tests that need an older copy or a blocked path add it before the call.
// Failing system calls come from a FaultyFileOps passed as the last argument, while the fixture
// itself works on the real file system.
struct CopyFixture {
  CopyFixture() {
    write_file(source / "SKILL.md", "# skill");
    write_file(source / "scripts" / "run.sh", "#!/bin/sh", 0755);
    make_link("SKILL.md", source / "readme-link.md");  // a link inside is content
    source_tree = snapshot_tree(source);
  }
  // Declared first because source and parent are built from it.
  TempDir dir;
  stdfs::path source = dir / "lib" / "skill";
  stdfs::path parent = dir / "agent" / "skills";
  TreeSnapshot source_tree;
  // Files are written from the manifest, so the inside link arrives as a plain file.
  const TreeSnapshot copy_tree{
      {"", "dir"},
      {"SKILL.md", "file 0644 # skill"},
      {"readme-link.md", "file 0644 # skill"},
      {"scripts", "dir"},
      {"scripts/run.sh", "file 0755 #!/bin/sh"},
  };
};

TEST(SkillCopyTest, CopiesTheSkillAndReturnsManifestAndPath) {
  CopyFixture f;
  const auto copied = copy_skill_into_dir(f.source, f.parent, "my-skill");
  ASSERT_TRUE(copied.has_value()) << copied.error().text;
  // The parent exists only once the copy has succeeded, so it can be resolved here but not before
  // the call.
  EXPECT_EQ(copied->path, stdfs::canonical(f.parent) / "my-skill");
  EXPECT_EQ(snapshot_tree(copied->path), f.copy_tree);
  // The manifest describes the folder copied from, not the copy; the copy's location is in path
  // alone.
  EXPECT_EQ(copied->manifest.root_path, stdfs::canonical(f.source).string());
  EXPECT_EQ(copied->manifest.content_hash,
            expected_content_hash({{"SKILL.md", "# skill"},
                                   {"readme-link.md", "# skill"},
                                   {"scripts/run.sh", "#!/bin/sh"}}));
  EXPECT_EQ(snapshot_tree(f.source), f.source_tree);
}

TEST(SkillCopyTest, ReplacesAnExistingCopyWithoutLeftovers) {
  CopyFixture f;
  // This file is not in the source, so merging into the old folder instead of replacing it would
  // leave it in the snapshot.
  write_file(f.parent / "my-skill" / "stale.md", "stale");
  const auto copied = copy_skill_into_dir(f.source, f.parent, "my-skill");
  ASSERT_TRUE(copied.has_value()) << copied.error().text;
  EXPECT_EQ(snapshot_tree(copied->path), f.copy_tree);
  // Names with this prefix beside the copy would be working files left over from the replacement.
  EXPECT_TRUE(names_with_prefix(f.parent, ".velmor-").empty());
}

TEST(SkillCopyTest, RefusesOverlapsBeforeCreatingAnything) {
  CopyFixture f;
  struct Case {
    const char* name;
    // Parent and name are joined before the check: lib plus "skill" is the source itself, and the
    // temporary folder plus "lib" is a folder that contains it.
    stdfs::path parent;
    const char* skill_name;
    std::string want;
  } cases[] = {
      {"destination below missing folders in the source", f.source / "sub" / "deeper", "copy",
       "目标 " + (f.source / "sub" / "deeper" / "copy").string() + " 位于源 " + f.source.string() +
           " 内部，拒绝操作以避免无限递归"},
      {"destination is the source", f.dir / "lib", "skill",
       "源与目标为同一路径 " + f.source.string() + "，拒绝操作"},
      {"source inside the destination", f.dir.path(), "lib",
       "源 " + f.source.string() + " 位于目标 " + (f.dir / "lib").string() +
           " 内部，拒绝操作以避免误删源"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Covers the whole temporary folder, so even an empty "sub" created on the way to a refused
    // destination would show up.
    const auto whole = snapshot_tree(f.dir.path());
    const auto copied = copy_skill_into_dir(f.source, c.parent, c.skill_name);
    ASSERT_FALSE(copied.has_value());
    EXPECT_EQ(copied.error().text, c.want);
    EXPECT_EQ(snapshot_tree(f.dir.path()), whole);
  }
}

TEST(SkillCopyTest, DestinationFolderFailures) {
  CopyFixture f;
  // A plain file stands where a parent folder is needed, so creating the folders below it fails
  // with ENOTDIR.
  write_file(f.dir / "blocker", "file");
  const auto blocked = copy_skill_into_dir(f.source, f.dir / "blocker" / "skills", "x");
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().text, "无法创建目标目录 " + (f.dir / "blocker" / "skills").string() +
                                      ": " + std::system_category().message(ENOTDIR));

  FaultyFileOps ops;
  // Returning nullopt lets a call through. Only resolving the parent fails, which separates this
  // error from the one for creating the folder.
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "canonical" && call.path == f.parent) return EACCES;
    return std::nullopt;
  });
  const auto unresolved = copy_skill_into_dir(f.source, f.parent, "x", ops);
  ASSERT_FALSE(unresolved.has_value());
  EXPECT_EQ(unresolved.error().text, "无法解析目标目录: " + std::system_category().message(EACCES));
}

TEST(SkillCopyTest, FaultAtAnyCallKeepsTheOldCopyOrPutsTheNewOne) {
  // Everything is built inside the callback, so each run starts from the same source and the same
  // old copy.
  testing::sweep_faults([](FaultyFileOps& ops) {
    CopyFixture f;
    write_file(f.parent / "my-skill" / "SKILL.md", "old copy");
    const auto old_copy = snapshot_tree(f.parent / "my-skill");
    const auto copied = copy_skill_into_dir(f.source, f.parent, "my-skill", ops);
    const auto now = snapshot_tree(f.parent / "my-skill");
    // A fault need not make the copy fail. If success is reported, the new tree must be complete;
    // if not, the old copy must be untouched and no working files may remain. A mixture of both is
    // wrong in either case.
    if (copied) {
      EXPECT_EQ(now, f.copy_tree);
    } else {
      EXPECT_EQ(now, old_copy);
      EXPECT_TRUE(names_with_prefix(f.parent, ".velmor-").empty());
    }
    EXPECT_EQ(snapshot_tree(f.source), f.source_tree);
  });
}

}  // namespace
}  // namespace velmor::library_store
