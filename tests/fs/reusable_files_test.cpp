// Taking unchanged files over from an earlier folder: which files match, a second name where
// possible, a copy where not, the content record where the earlier file is no longer a plain file,
// and a failure where there is neither.
#include "fs/reusable_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "fs/manifest_tree_write.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/skill_content.h"
#include "support/tree_snapshot.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using records::ManifestFile;
using testing::skill_content;
using testing::snapshot_tree;
using testing::TempDir;

// Checks reuse in two steps: match_reusable_files marks which files of a new list are unchanged,
// and copy_manifest_tree takes the marked ones from the earlier folder instead of writing their
// content. ReuseWorld writes that earlier folder first and then a second tree with every file
// marked. Snapshots show that the result is right, and inode numbers from this helper show how it
// came about: a second name shares the inode, a copy has its own.
ino_t inode_of(const stdfs::path& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link to the earlier file could not pass for a
  // second name.
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

TEST(ReusableFilesTest, OnlyTheSamePathContentAndFlagMatch) {
  const std::vector<ManifestFile> earlier = {{"SKILL.md", "h1", 1, {}, false},
                                             {"run.sh", "h2", 1, {}, false},
                                             {"old.md", "h3", 1, {}, false}};
  const std::vector<ManifestFile> files = {{"SKILL.md", "h1", 1, {}, false},  // same
                                           {"run.sh", "h2", 1, {}, true},     // now executable
                                           {"new.md", "h3", 1, {}, false},    // moved
                                           {"old.md", "h9", 1, {}, false}};   // changed
  const ReusableFiles reuse = match_reusable_files("/earlier", earlier, files);
  EXPECT_EQ(reuse.folder, "/earlier");
  // The marks follow the order of the new list, not the earlier one. new.md has the content "h3"
  // that old.md used to have, but a match under another path does not count.
  EXPECT_EQ(reuse.reusable, (std::vector<bool>{true, false, false, false}));
}

// The earlier folder is written in the constructor body, when dir and skill are both ready
// although they are declared further down.
struct ReuseWorld {
  ReuseWorld() {
    EXPECT_TRUE(copy_manifest_tree(dir / "earlier", skill.manifest.files, skill.contents));
  }
  // Everything reusable; no content records at hand.
  Result<void> write(platform::FileOps& ops = platform::system_file_ops()) {
    const ReusableFiles reuse{dir / "earlier",
                              std::vector<bool>(skill.manifest.files.size(), true)};
    // The span of records is empty, so a successful write proves that each file came from the
    // earlier folder.
    return copy_manifest_tree(dir / "out", skill.manifest.files,
                              std::span<const records::DownloadedSkillFile>(), ops, &reuse);
  }
  TempDir dir;
  testing::SkillContent skill =
      skill_content({{"SKILL.md", "# skill"}, {"scripts/run.sh", "#!/bin/sh", true}});
};

TEST(ReusableFilesTest, ReusedFilesGetASecondNameOrACopy) {
  for (const bool links_fail : {false, true}) {
    SCOPED_TRACE(links_fail ? "copied" : "linked");
    ReuseWorld w;
    testing::FaultyFileOps ops;
    if (links_fail) {
      ops.fail_when([](const testing::FileCall& call) -> std::optional<int> {
        // EXDEV is the error link() gives across file systems. Only hard links fail, so the
        // fallback copy can still work.
        return call.op == "hard_link" ? std::optional(EXDEV) : std::nullopt;
      });
    }
    ASSERT_TRUE(w.write(ops));
    EXPECT_EQ(snapshot_tree(w.dir / "out"), w.skill.expected_tree());
    // Holds in both rounds: the fallback copies from the earlier file and does not go through
    // write_file either.
    EXPECT_EQ(ops.count("write_file"), 0u);
    EXPECT_EQ(inode_of(w.dir / "out" / "SKILL.md") == inode_of(w.dir / "earlier" / "SKILL.md"),
              !links_fail);
  }
}

TEST(ReusableFilesTest, AnEarlierFileThatIsNoLongerPlainNeedsItsContent) {
  ReuseWorld w;
  stdfs::remove(w.dir / "earlier" / "SKILL.md");
  // The name still exists and is still marked reusable, but it is now a link to a path that was
  // never created. The mark alone must not be enough; the entry has to be a plain file when it is
  // taken over.
  testing::make_link(w.dir / "elsewhere", w.dir / "earlier" / "SKILL.md");
  auto failed = w.write();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "内容缺少文件: SKILL.md");

  // The marks are the same as before, but now the records are at hand, so SKILL.md is written from
  // its record instead of failing.
  const ReusableFiles reuse{w.dir / "earlier", {true, true}};
  ASSERT_TRUE(copy_manifest_tree(w.dir / "again", w.skill.manifest.files, w.skill.contents,
                                 platform::system_file_ops(), &reuse));
  EXPECT_EQ(snapshot_tree(w.dir / "again"), w.skill.expected_tree());
}

// A second name shares the file's permissions, so an unchanged file whose source now has other
// permissions is copied from its source instead.
TEST(ReusableFilesTest, AFileWhosePermissionsChangedIsCopiedFromItsSource) {
  ReuseWorld w;
  // The earlier SKILL.md was written with 0644 and this source has 0600, while run.sh has 0755 in
  // both places. Only the first may lose its second name.
  testing::write_file(w.dir / "src" / "SKILL.md", "# skill", 0600);
  testing::write_file(w.dir / "src" / "scripts" / "run.sh", "#!/bin/sh", 0755);
  std::vector<SourceFile> sources;
  for (const ManifestFile& file : w.skill.manifest.files) {
    sources.push_back({file.path, w.dir / "src" / file.path});
  }
  const ReusableFiles reuse{w.dir / "earlier", {true, true}};
  ASSERT_TRUE(copy_manifest_tree(w.dir / "out", w.skill.manifest.files, sources,
                                 platform::system_file_ops(), &reuse));
  EXPECT_EQ(snapshot_tree(w.dir / "out"), snapshot_tree(w.dir / "src"));
  // The decision is made per file: SKILL.md gets a new inode, while run.sh in the same write still
  // shares the earlier one.
  EXPECT_NE(inode_of(w.dir / "out" / "SKILL.md"), inode_of(w.dir / "earlier" / "SKILL.md"));
  EXPECT_EQ(inode_of(w.dir / "out" / "scripts" / "run.sh"),
            inode_of(w.dir / "earlier" / "scripts" / "run.sh"));
}

}  // namespace
}  // namespace velmor::fs
