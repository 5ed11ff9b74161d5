// Writing a skill from a manifest file list and content records or source files: folders made on
// the way, modes from the executable flag or from the source file, the first matching record
// used, and failures that stop the write.
#include "fs/manifest_tree_write.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/fixture_tree.h"
#include "support/skill_content.h"
#include "support/tree_snapshot.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::skill_content;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;

// Writes manifest trees into a fresh folder through copy_manifest_tree, from records held in
// memory or from source files on disk, and compares snapshots that hold type, mode and content.
// The manifest decides which files are written, and a record or source only supplies the bytes.
// With records the mode follows the executable flag; with source files it follows the file.
// Failures are checked by their text and by what had been written up to then.
TEST(ManifestTreeWriteTest, WritesListedFilesWithModesFromTheManifest) {
  TempDir dir;
  auto skill = skill_content({{"SKILL.md", "# skill"},
                              {"a/b/c.md", "deep"},
                              {"scripts/run.sh", "#!/bin/sh", true},
                              {"empty.txt", ""}});
  const auto want = skill.expected_tree();
  // Added after the expected tree was taken: a record the manifest does not list must not be
  // written.
  skill.contents.push_back({"unlisted.md", {'x'}});
  const auto written = copy_manifest_tree(dir / "out", skill.manifest.files, skill.contents);
  ASSERT_TRUE(written.has_value()) << written.error().text;
  EXPECT_EQ(snapshot_tree(dir / "out"), want);
}

TEST(ManifestTreeWriteTest, TakesTheFirstRecordWithExactlyThePath) {
  TempDir dir;
  auto skill = skill_content({{"SKILL.md", "first"}});
  skill.contents.push_back({"SKILL.md", {'s', 'e', 'c', 'o', 'n', 'd'}});
  // Placed first in the list, this record names the same file but not with the same text.
  // Comparing normalised paths would write "no", letting later records win would write "second",
  // and only the first exact match gives "first".
  skill.contents.insert(skill.contents.begin(), {"./SKILL.md", {'n', 'o'}});
  ASSERT_TRUE(copy_manifest_tree(dir / "out", skill.manifest.files, skill.contents).has_value());
  EXPECT_EQ(snapshot_tree(dir / "out" / "SKILL.md").at(""), "file 0644 first");
}

TEST(ManifestTreeWriteTest, FailuresStopTheWriteWithTheirTexts) {
  TempDir dir;
  auto missing = skill_content({{"SKILL.md", "x"}, {"b.md", "y"}, {"c.md", "z"}});
  // Removes the record of b.md, the middle file, while the manifest still lists all three.
  missing.contents.erase(missing.contents.begin() + 1);
  const auto no_content = copy_manifest_tree(dir / "a", missing.manifest.files, missing.contents);
  ASSERT_FALSE(no_content.has_value());
  EXPECT_EQ(no_content.error().text, "内容缺少文件: b.md");
  // The list is worked through in order: SKILL.md was written before the failure and stays, and
  // c.md is never reached. Taking away a partial tree is left to the caller.
  EXPECT_EQ(snapshot_tree(dir / "a"), (TreeSnapshot{{"", "dir"}, {"SKILL.md", "file 0644 x"}}));

  const auto unsafe = skill_content({{"../escape.md", "x"}});
  const auto refused = copy_manifest_tree(dir / "b", unsafe.manifest.files, unsafe.contents);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "Manifest 包含不安全路径: ../escape.md");
  // Joined to the output folder b, the path "../escape.md" would land here, beside b.
  EXPECT_FALSE(stdfs::exists(dir / "escape.md"));

  testing::write_file(dir / "blocker", "file");
  const auto ok = skill_content({{"SKILL.md", "x"}});
  // A file stands where a parent folder is needed, so the output folder cannot be made and the
  // errno is ENOTDIR.
  const auto blocked = copy_manifest_tree(dir / "blocker" / "c", ok.manifest.files, ok.contents);
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().text, "无法创建暂存目录: " + std::system_category().message(ENOTDIR));
}

// Files on disk arrive with their own permissions, whatever the manifest's executable flag says.
TEST(ManifestTreeWriteTest, CopiesSourceFilesKeepingTheirModes) {
  TempDir dir;
  testing::write_file(dir / "src" / "SKILL.md", "# skill");
  testing::write_file(dir / "src" / "secret.env", "TOKEN=1", 0600);
  testing::write_file(dir / "src" / "bin" / "run.sh", "#!/bin/sh", 0750);
  testing::write_file(dir / "src" / "read-only.md", "fixed", 0444);
  std::vector<records::ManifestFile> files;
  std::vector<SourceFile> sources;
  for (const char* path : {"SKILL.md", "bin/run.sh", "read-only.md", "secret.env"}) {
    // The executable flag is false for each file, including run.sh with mode 0750, so a mode taken
    // from the manifest would show up in the comparison. The empty and zero fields do not stop the
    // copy.
    files.push_back({path, "", 0, {}, false});
    sources.push_back({path, dir / "src" / path});
  }
  const auto written = copy_manifest_tree(dir / "out", files, sources);
  ASSERT_TRUE(written.has_value()) << written.error().text;
  // The source tree is itself the expected result, which checks modes 0600, 0750 and 0444 along
  // with the contents.
  EXPECT_EQ(snapshot_tree(dir / "out"), snapshot_tree(dir / "src"));
}

TEST(ManifestTreeWriteTest, SourceFileFailuresStopTheWrite) {
  TempDir dir;
  testing::write_file(dir / "src" / "SKILL.md", "# skill");
  const std::vector<records::ManifestFile> files = {{"SKILL.md", "", 0, {}, false},
                                                    {"gone.md", "", 0, {}, false}};
  // Lists no source for gone.md, so the failure is the same "no content" text as with records.
  const std::vector<SourceFile> unlisted = {{"SKILL.md", dir / "src" / "SKILL.md"}};
  const auto missing = copy_manifest_tree(dir / "a", files, unlisted);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text, "内容缺少文件: gone.md");
  EXPECT_EQ(snapshot_tree(dir / "a"),
            (TreeSnapshot{{"", "dir"}, {"SKILL.md", "file 0644 # skill"}}));

  const std::vector<SourceFile> vanished = {{"SKILL.md", dir / "src" / "SKILL.md"},
                                            {"gone.md", dir / "src" / "gone.md"}};
  // Here gone.md has a source entry but no file on disk. That fails at the copy itself, with a
  // different text that names the source path and adds the cause.
  const auto unreadable = copy_manifest_tree(dir / "b", files, vanished);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_TRUE(
      unreadable.error().text.starts_with("无法复制 " + (dir / "src" / "gone.md").string() + ": "))
      << unreadable.error().text;
}

}  // namespace
}  // namespace velmor::fs
