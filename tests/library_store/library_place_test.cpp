// Placing new skills into the library through the staging folder: the destination appears whole
// in one rename or not at all, nothing existing is ever overwritten, and no staging entry is left
// behind. Replacing a library folder's content goes through the staging and backup folders.
#include "library_store/library_place.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/skill_content.h"
#include "support/tree_snapshot.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::names_with_prefix;
using testing::skill_content;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;

// Neither the library root nor the staging folder exists at the start, so a successful place() has
// to create both. The members are declared in the order in which their initialisers need each
// other, with dir first.
struct PlaceFixture {
  // By default this works on the real file system. Tests pass a FaultyFileOps to read the log of
  // calls, to step in before one, or to make one fail.
  Result<stdfs::path> place(std::string_view rel_path,
                            platform::FileOps& ops = platform::system_file_ops()) {
    return place_into_library(root, rel_path, skill.manifest, skill.contents, ops);
  }
  // Every entry of the staging folder (UUID names included).
  std::vector<std::string> staging_entries() const { return names_with_prefix(staging, ""); }
  TempDir dir;
  stdfs::path root = dir / "home" / ".agents" / "skills";
  stdfs::path staging = dir / "home" / ".agents" / ".velmor-staging";
  testing::SkillContent skill =
      skill_content({{"SKILL.md", "# skill"}, {"scripts/run.sh", "#!/bin/sh", true}});
};

TEST(LibraryPlaceTest, PlacesThroughTheStagingFolder) {
  PlaceFixture f;
  FaultyFileOps ops;
  const auto placed = f.place("my-skill", ops);
  ASSERT_TRUE(placed.has_value()) << placed.error().text;
  // The returned path is built on the resolved root, so the expectation is resolved too. Otherwise
  // a temporary folder reached through a link would make equal places compare unequal.
  EXPECT_EQ(*placed, stdfs::canonical(f.root) / "my-skill");
  EXPECT_EQ(snapshot_tree(*placed), f.skill.expected_tree());
  EXPECT_TRUE(f.staging_entries().empty());
  // Every file was written inside the staging folder, and one rename put the skill in place.
  const std::string staging = stdfs::canonical(f.staging).string() + "/";
  size_t writes = 0;
  for (const auto& call : ops.log()) {
    if (call.op != "write_file") continue;
    ++writes;
    EXPECT_TRUE(call.path.string().starts_with(staging)) << call.path;
  }
  // One write for each of the skill's two files means that no file is written a second time at the
  // destination.
  EXPECT_EQ(writes, 2u);
  EXPECT_EQ(ops.count("rename_noreplace"), 1u);
  // The rename is the very last call logged, so no step remains that could fail once the skill is
  // visible.
  EXPECT_EQ(ops.log().back().second, *placed);
}

TEST(LibraryPlaceTest, SpaceRelPathGetsItsFolders) {
  PlaceFixture f;
  const auto placed = f.place(".spaces/ws1/x");
  ASSERT_TRUE(placed.has_value()) << placed.error().text;
  EXPECT_EQ(*placed, stdfs::canonical(f.root) / ".spaces" / "ws1" / "x");
  EXPECT_EQ(snapshot_tree(*placed), f.skill.expected_tree());
  // Temporary names must not appear beside the destination either, neither in the root nor in the
  // space folder.
  EXPECT_TRUE(names_with_prefix(f.root, ".velmor-").empty());
  EXPECT_TRUE(names_with_prefix(f.root / ".spaces" / "ws1", ".velmor-").empty());
  EXPECT_TRUE(f.staging_entries().empty());
}

TEST(LibraryPlaceTest, RefusalsLeaveTheLibraryAsItWas) {
  PlaceFixture f;
  write_file(f.root / "taken" / "SKILL.md", "existing");
  // The snapshot covers the whole temporary folder and not just the library, so a refusal may not
  // even leave an empty staging folder. That also lets all cases share one fixture.
  const auto before = snapshot_tree(f.dir.path());
  const std::string canonical_root = stdfs::canonical(f.root).string();
  struct Case {
    const char* rel_path;
    std::string want;
  } cases[] = {
      {"taken", "库目录已存在: " + canonical_root + "/taken"},
      {"a/../b", "非法 rel_path: a/../b"},
      {"", "rel_path 为空"},
      {"a//b", "非法 rel_path: a//b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel_path);
    const auto placed = f.place(c.rel_path);
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().text, c.want);
    EXPECT_EQ(snapshot_tree(f.dir.path()), before);
  }
}

TEST(LibraryPlaceTest, MissingContentLeavesNoDestinationAndNoStagingEntry) {
  PlaceFixture f;
  // The manifest still lists scripts/run.sh, but its content is now gone. The mismatch shows up
  // while the staged copy is being built, and that half-built copy has to be removed again.
  f.skill.contents.pop_back();
  const auto placed = f.place("my-skill");
  ASSERT_FALSE(placed.has_value());
  EXPECT_EQ(placed.error().text, "落库暂存失败，已清理: 内容缺少文件: scripts/run.sh");
  EXPECT_FALSE(stdfs::exists(f.root / "my-skill"));
  EXPECT_TRUE(f.staging_entries().empty());
}

TEST(LibraryPlaceTest, NeverOverwritesWhatAppearsMeanwhile) {
  PlaceFixture f;
  FaultyFileOps ops;
  // The folder is created just before the final rename, after any earlier check that the
  // destination is free. An ordinary rename may replace an empty folder on POSIX systems, so the
  // call that refuses an existing target has to catch this.
  ops.before_each([&](const testing::FileCall& call) {
    if (call.op == "rename_noreplace") stdfs::create_directories(f.root / "my-skill");
  });
  const auto placed = f.place("my-skill", ops);
  ASSERT_FALSE(placed.has_value());
  EXPECT_EQ(placed.error().text, "落库替换失败: " + std::system_category().message(EEXIST));
  // The folder that appeared must still be there and still empty.
  EXPECT_EQ(snapshot_tree(f.root / "my-skill"), (TreeSnapshot{{"", "dir"}}));
  EXPECT_TRUE(f.staging_entries().empty());
}

TEST(LibraryPlaceTest, FolderFailuresCarryTheirTexts) {
  const auto cause = [](int e) { return std::system_category().message(e); };
  {
    PlaceFixture f;
    // The root's path runs through a regular file, which gives ENOTDIR. The text shows the root as
    // it was passed in, because it can't be resolved before it exists.
    write_file(f.dir / "home", "a file where the home folder should be");
    const auto placed = f.place("x");
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().text, "无法创建库目录 " + f.root.string() + ": " + cause(ENOTDIR));
  }
  {
    PlaceFixture f;
    FaultyFileOps ops;
    // The root can be created but then not resolved. This text carries the cause without a path.
    ops.fail_when([](const testing::FileCall& c) -> std::optional<int> {
      if (c.op == "canonical") return EACCES;
      return std::nullopt;
    });
    const auto placed = f.place("x", ops);
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().text, "无法解析库目录: " + cause(EACCES));
  }
  {
    PlaceFixture f;
    // The library root itself is fine and only the folder above the destination can't be made, so
    // the text names that folder under the resolved root.
    write_file(f.root / ".spaces", "a file where the spaces folder should be");
    const auto placed = f.place(".spaces/ws1/x");
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().text, "无法创建落位目录 " + stdfs::canonical(f.root).string() +
                                       "/.spaces/ws1: " + cause(ENOTDIR));
  }
  {
    PlaceFixture f;
    // The file stands exactly where the folder should be, so the cause is EEXIST and not ENOTDIR
    // as in the cases where a file blocks a folder further up.
    write_file(f.staging, "a file where the staging folder should be");
    const auto placed = f.place("x");
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().text, "无法创建暂存目录 " +
                                       stdfs::canonical(f.root.parent_path()).string() +
                                       "/.velmor-staging: " + cause(EEXIST));
    EXPECT_FALSE(stdfs::exists(f.root / "x"));
  }
  {
    // A root on another file system than its parent cannot take the final rename.
    PlaceFixture f;
    FaultyFileOps ops;
    // EXDEV is what a rename between two file systems reports. Failing the call with it stands in
    // for a real second file system.
    ops.fail_when([](const testing::FileCall& c) -> std::optional<int> {
      if (c.op == "rename_noreplace") return EXDEV;
      return std::nullopt;
    });
    const auto placed = f.place("x", ops);
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().text, "落库替换失败: " + cause(EXDEV));
    EXPECT_TRUE(f.staging_entries().empty());
  }
}

TEST(LibraryPlaceTest, FaultAtAnyCallLeavesTheSkillWholeOrAbsent) {
  // The fixture is built inside the callback so that each run starts from an empty library and
  // can't see what an earlier run left.
  testing::sweep_faults([](FaultyFileOps& ops) {
    PlaceFixture f;
    const auto placed = f.place(".spaces/ws1/x", ops);
    const stdfs::path destination = f.root / ".spaces" / "ws1" / "x";
    if (placed) {
      EXPECT_EQ(snapshot_tree(destination), f.skill.expected_tree());
    } else {
      EXPECT_FALSE(stdfs::exists(destination));
    }
    // This holds for both outcomes: whatever failed, the staging folder must end up empty.
    EXPECT_TRUE(f.staging_entries().empty());
  });
}

struct EnsureFixture {
  // Members are initialised before the constructor body runs, so root can be used here although it
  // is declared further down.
  EnsureFixture() {
    write_file(root / "my-skill" / "SKILL.md", "old");
    // The new content has no such file. If the new files were merged into the old folder instead
    // of replacing it, this one would remain and the tree comparison would fail.
    write_file(root / "my-skill" / "old-only.md", "old extra");
    old_tree = snapshot_tree(root / "my-skill");
  }
  // Despite its name, the call under test replaces the content of an existing library folder and
  // uses the staging and backup folders on the way.
  Result<void> ensure(std::string_view rel_path = "my-skill",
                      platform::FileOps& ops = platform::system_file_ops()) {
    return ensure_staging_dirs(root, rel_path, fresh.manifest, fresh.contents, ops);
  }
  // True as soon as either private folder holds an entry. The folders themselves may stay.
  bool hidden_entries_left() const {
    return !names_with_prefix(dir / ".velmor-staging", "").empty() ||
           !names_with_prefix(dir / ".velmor-backups", "").empty();
  }
  TempDir dir;
  stdfs::path root = dir / "skills";
  testing::SkillContent fresh = skill_content({{"SKILL.md", "new"}, {"bin/tool", "x", true}});
  TreeSnapshot old_tree;
};

TEST(LibraryPlaceTest, EnsureStagingDirsReplacesTheLibraryFolder) {
  EnsureFixture f;
  FaultyFileOps ops;
  const auto replaced = f.ensure("my-skill", ops);
  ASSERT_TRUE(replaced.has_value()) << replaced.error().text;
  EXPECT_EQ(snapshot_tree(f.root / "my-skill"), f.fresh.expected_tree());
  EXPECT_TRUE(stdfs::is_directory(f.dir / ".velmor-staging"));
  EXPECT_TRUE(stdfs::is_directory(f.dir / ".velmor-backups"));
  // The old content is moved to the backups only for the time of the swap. After a success neither
  // private folder holds anything.
  EXPECT_FALSE(f.hidden_entries_left());
  // The staged copy came from the staging folder and the old content went to the backups.
  std::vector<testing::FileCall> renames;
  for (const auto& call : ops.log()) {
    if (call.op == "rename_noreplace") renames.push_back(call);
  }
  // The order matters: a rename that refuses an existing target can put the new folder in place
  // only after the old one has been moved away. For the entries in the private folders only the
  // parent is compared, since their names are chosen by the library.
  ASSERT_EQ(renames.size(), 2u);
  EXPECT_EQ(renames[0].path, f.root / "my-skill");
  EXPECT_EQ(renames[0].second.parent_path(), f.dir / ".velmor-backups");
  EXPECT_EQ(renames[1].path.parent_path(), f.dir / ".velmor-staging");
  EXPECT_EQ(renames[1].second, f.root / "my-skill");
}

TEST(LibraryPlaceTest, EnsureStagingDirsRefusals) {
  EnsureFixture f;
  write_file(f.dir / ".velmor-backups", "a file where the backups folder should be");
  const auto blocked = f.ensure();
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().text, "无法创建库私有目录 " + (f.dir / ".velmor-backups").string() +
                                      ": " + std::system_category().message(EEXIST));
  // The file still blocks the backups folder, yet the text is about the rel path. So the path is
  // checked before any private folder is created.
  const auto bad = f.ensure("../x");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text, "非法 rel_path: ../x");
  EXPECT_EQ(snapshot_tree(f.root / "my-skill"), f.old_tree);
}

TEST(LibraryPlaceTest, EnsureStagingDirsFaultAtAnyCallKeepsOldOrNew) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    EnsureFixture f;
    const auto replaced = f.ensure("my-skill", ops);
    // The state is read from disk after the call, whatever it reported, so a wrong answer and a
    // half-done swap both show up.
    const auto now = snapshot_tree(f.root / "my-skill");
    if (replaced) {
      EXPECT_EQ(now, f.fresh.expected_tree());
    } else {
      // If the fault hits after the old folder was moved away, it has to be moved back, because a
      // reported failure must leave the old content in place with nothing in the private folders.
      EXPECT_EQ(now, f.old_tree);
      EXPECT_FALSE(f.hidden_entries_left());
    }
  });
}

}  // namespace
}  // namespace velmor::library_store
