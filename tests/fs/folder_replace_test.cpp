// Staged replacement of a folder: the new content appears whole or not at all, the old folder is
// back after any failure, nothing that appears at the target meanwhile is replaced, and no
// hidden entries are left behind. A fault at any call of the sequence loses nothing.
#include "fs/folder_replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/skill_content.h"
#include "support/sync_order.h"
#include "support/tree_snapshot.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::skill_content;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;

// Runs the staged replacement against a fixture holding an old folder, a fresh manifest with its
// contents, and separate staging and backup folders. The order of work is: write the staged copy,
// move the old folder aside, move the copy in, remove the backup. Tests use either the real file
// operations or a FaultyFileOps that fails, hooks or logs calls, and then compare a snapshot of
// the target with the old tree or the expected new one. Both moves are rename_noreplace calls, so
// this helper picks out the second one by the hidden name of its source.
bool is_staged_copy(const stdfs::path& path) {
  const std::string name = path.filename().string();
  // The backup prefix itself begins with the staged prefix, so the first test alone would also
  // accept ".velmor-copy-backup-1". Without the second test, a fault meant for the move in would
  // also hit the move that puts the old folder back.
  return name.starts_with(".velmor-copy-") && !name.starts_with(".velmor-copy-backup-");
}

// Member order matters: dir comes first because the paths below are built from it, and it is
// destroyed last. All members are initialised before the constructor body writes the old folder.
struct ReplaceFixture {
  ReplaceFixture() {
    write_file(target / "SKILL.md", "old");
    // This name is not in the fresh content, so a replacement that merged the folders would leave
    // it behind and fail the snapshot comparison.
    write_file(target / "old-only.md", "old extra");
    write_file(dir / "elsewhere" / "x.md", "outside");
    make_link(dir / "elsewhere", target / "link");
    // Taken once the old folder is complete, link included; every later "nothing was lost" check
    // compares with this snapshot.
    old_tree = snapshot_tree(target);
    stdfs::create_directories(staging);
    stdfs::create_directories(backups);
  }
  // Passes the manifest list and the contents separately, so a test can take a record away while
  // the manifest still lists its file.
  Result<void> replace(platform::FileOps& ops = platform::system_file_ops()) {
    return replace_dir_staged(target, staging, backups, fresh.manifest.files, fresh.contents, ops);
  }
  // Looks only in the two folders handed to replace(); the test of replace_target_dir, which is
  // given neither, checks the target's parent itself.
  bool hidden_entries_left() const {
    return !names_with_prefix(staging, ".velmor-").empty() ||
           !names_with_prefix(backups, ".velmor-").empty();
  }
  TempDir dir;
  stdfs::path target = dir / "agent" / "skill";
  stdfs::path staging = dir / ".velmor-staging";
  stdfs::path backups = dir / ".velmor-backups";
  testing::SkillContent fresh =
      skill_content({{"SKILL.md", "new"}, {"scripts/run.sh", "#!/bin/sh", true}});
  TreeSnapshot old_tree;
};

TEST(FolderReplaceTest, ReplacesTheWholeFolderAndCleansUp) {
  ReplaceFixture f;
  const auto replaced = f.replace();
  ASSERT_TRUE(replaced.has_value()) << replaced.error().text;
  // Equality of whole trees also proves that old-only.md and the old link are gone, not just that
  // the new files arrived.
  EXPECT_EQ(snapshot_tree(f.target), f.fresh.expected_tree());
  EXPECT_FALSE(f.hidden_entries_left());
  // The link inside the old folder was removed, not followed.
  EXPECT_EQ(snapshot_tree(f.dir / "elsewhere" / "x.md").at(""), "file 0644 outside");
}

TEST(FolderReplaceTest, MissingTargetIsCreated) {
  ReplaceFixture f;
  // Only the skill folder goes; its parent "agent" stays. With no old folder there is nothing to
  // move aside, and that must not count as a failure.
  stdfs::remove_all(f.target);
  FaultyFileOps ops;
  ASSERT_TRUE(f.replace(ops).has_value());
  EXPECT_EQ(snapshot_tree(f.target), f.fresh.expected_tree());
  EXPECT_FALSE(f.hidden_entries_left());
}

TEST(FolderReplaceTest, EachFailingStepKeepsTheOldFolder) {
  // The expected cause comes from the system's own message for EIO, so the exact comparisons below
  // do not depend on the platform's wording.
  const std::string cause = std::system_category().message(EIO);
  struct Case {
    const char* name;
    std::function<bool(const testing::FileCall&, const ReplaceFixture&)> fails;
    std::string want;
  } cases[] = {
      {"writing the staged copy",
       [](const testing::FileCall& c, const ReplaceFixture&) { return c.op == "write_file"; },
       "覆盖暂存失败，已清理临时目录: " + cause},
      {"moving the old folder aside",
       [](const testing::FileCall& c, const ReplaceFixture& f) {
         // The path of a rename call is its source: the target as source means the old folder is
         // on its way out, while a staged name as source means the new one is on its way in.
         return c.op == "rename_noreplace" && c.path == f.target;
       },
       "无法创建覆盖前快照: " + cause},
      {"moving the new folder in",
       [](const testing::FileCall& c, const ReplaceFixture&) {
         // The move that restores the old folder has a backup name as its source, so it does not
         // match here and can succeed after this fault.
         return c.op == "rename_noreplace" && is_staged_copy(c.path);
       },
       "覆盖替换失败，已恢复原目录: " + cause},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplaceFixture f;
    FaultyFileOps ops;
    // The rule is asked about each call: an errno makes that call fail, and nullopt lets it
    // through. It holds f by reference because the second case compares with that fixture's
    // target.
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      if (c.fails(call, f)) return EIO;
      return std::nullopt;
    });
    const auto replaced = f.replace(ops);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error().text, c.want);
    EXPECT_EQ(snapshot_tree(f.target), f.old_tree);
    EXPECT_FALSE(f.hidden_entries_left());
  }
}

TEST(FolderReplaceTest, MissingContentFailsBeforeTouchingTheTarget) {
  ReplaceFixture f;
  // Drops the record of scripts/run.sh, the last one, while the manifest goes on listing it.
  // SKILL.md can still be staged, so the failure comes partway through the copy.
  f.fresh.contents.pop_back();
  const auto replaced = f.replace();
  ASSERT_FALSE(replaced.has_value());
  // Two texts joined: the replacement's own prefix, then the tree writer's message naming the file
  // without content.
  EXPECT_EQ(replaced.error().text, "覆盖暂存失败，已清理临时目录: 内容缺少文件: scripts/run.sh");
  EXPECT_EQ(snapshot_tree(f.target), f.old_tree);
  EXPECT_FALSE(f.hidden_entries_left());
}

TEST(FolderReplaceTest, NeverReplacesWhatAppearsAtTheTargetMeanwhile) {
  // An empty folder is what a plain rename would silently replace.
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty folder" : "folder with a file");
    ReplaceFixture f;
    FaultyFileOps ops;
    // Someone puts a folder at the target right after the old one was moved aside.
    ops.before_each([&](const testing::FileCall& call) {
      // Acts just before the staged copy is moved in. The target is free at that moment, so the
      // newcomer blocks both this move and the later attempt to move the old folder back.
      if (call.op != "rename_noreplace" || !is_staged_copy(call.path)) return;
      stdfs::create_directories(f.target);
      if (!empty) write_file(f.target / "SKILL.md", "newcomer");
    });
    const auto newcomer = empty ? TreeSnapshot{{"", "dir"}}
                                : TreeSnapshot{{"", "dir"}, {"SKILL.md", "file 0644 newcomer"}};
    const auto replaced = f.replace(ops);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_TRUE(replaced.error().text.starts_with("覆盖替换失败，已恢复原目录: "));
    EXPECT_EQ(snapshot_tree(f.target), newcomer);
    // The old folder waits whole under its hidden backup name; the staged copy is gone.
    const auto backups = names_with_prefix(f.backups, ".velmor-copy-backup-");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(snapshot_tree(f.backups / backups[0]), f.old_tree);
    EXPECT_TRUE(names_with_prefix(f.staging, ".velmor-").empty());
  }
}

TEST(FolderReplaceTest, FaultAtAnyCallLosesNothing) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    ReplaceFixture f;
    const auto replaced = f.replace(ops);
    const auto now = snapshot_tree(f.target);
    // Success is possible even with a fault, so both outcomes are accepted, but each allows just
    // one tree: wholly new or wholly old, never a mixture.
    if (replaced) {
      EXPECT_EQ(now, f.fresh.expected_tree());
      // Only the removal of the old backup may have failed after the swap.
      EXPECT_TRUE(names_with_prefix(f.staging, ".velmor-").empty());
    } else {
      EXPECT_EQ(now, f.old_tree);
      EXPECT_FALSE(f.hidden_entries_left());
    }
  });
}

TEST(FolderReplaceTest, ReplaceTargetDirStagesBesideTheTarget) {
  ReplaceFixture f;
  FaultyFileOps ops;
  const auto replaced = replace_target_dir(f.target, f.fresh.manifest, f.fresh.contents, ops);
  ASSERT_TRUE(replaced.has_value()) << replaced.error().text;
  EXPECT_EQ(snapshot_tree(f.target), f.fresh.expected_tree());
  bool staged_beside = false;
  for (const auto& call : ops.log()) {
    if (call.op == "rename_noreplace" && is_staged_copy(call.path)) {
      // Starts false, so the test also fails if no staged copy was ever moved. For a target
      // agent/skill the copy must sit directly in agent, which keeps the rename within one folder.
      staged_beside = call.path.parent_path() == f.target.parent_path();
    }
  }
  EXPECT_TRUE(staged_beside);
  EXPECT_TRUE(names_with_prefix(f.target.parent_path(), ".velmor-").empty());

  // This call uses the default file operations on the real root, so the refusal has to come before
  // anything is written or moved.
  const auto root = replace_target_dir("/", f.fresh.manifest, f.fresh.contents);
  ASSERT_FALSE(root.has_value());
  EXPECT_EQ(root.error().text, "目标缺少父目录");
}

TEST(FolderReplaceTest, TheNewContentIsSyncedBeforeTheOldFolderGoes) {
  ReplaceFixture f;
  FaultyFileOps ops;
  ASSERT_TRUE(f.replace(ops).has_value());
  // Until the new files have reached the disk, the old folder is the only content sure to survive
  // a crash, so its backup may be removed only after the syncs in the log.
  testing::expect_synced_before_removal(ops, f.target,
                                        testing::named_with(".velmor-copy-backup-"));
}

}  // namespace
}  // namespace velmor::fs
