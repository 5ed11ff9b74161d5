// Settling a diverged project copy: the action texts, the refusal of every other status, what each
// action leaves in the library, the copy and the rows, repeated backups, an unreadable library, a
// copy that cannot be kept, and a fault sweep over the three actions.
#include "deploy/project_divergence.h"

#include <gtest/gtest.h>

#include <regex>

#include "db/db_test_support.h"
#include "deploy/project_copy_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using Action = ProjectDivergenceAction;
using testing::DeployWorld;
using testing::Edited;
using testing::FaultyFileOps;
using testing::names_with_prefix;
using testing::ProjectCopyWorld;
using testing::snapshot_tree;
using testing::TreeSnapshot;

// Checks how a project copy is settled when it and the library have both changed. Apart from the
// parsing test, the tests build a ProjectCopyWorld, bring it into some state and call resolve(),
// which hands "s1" and the project path to resolve_divergence. Trees and rows taken beforehand
// then show which side won and what a failure left alone. Keeping both first moves the copy to a
// backup beside it, so unlike the other two actions it can fail with the copy's place empty.
Result<records::ProjectDeploymentResult> resolve(
    ProjectCopyWorld& p, Action action, platform::FileOps& ops = platform::system_file_ops()) {
  DeployEnv env = p.w.env(ops);
  return resolve_divergence(env, "s1", p.project.string(), action);
}

// Backups are siblings of the copy, and the prefix fits because these tests use the default skill
// path "demo".
std::vector<std::string> backups(ProjectCopyWorld& p) {
  return names_with_prefix(p.copy.parent_path(), "demo-diverged-backup-");
}

TEST(ProjectDivergenceTest, OnlyTheThreeActionTextsAreActions) {
  EXPECT_EQ(parse_divergence_action("keep_target"), Action::KeepTarget);
  EXPECT_EQ(parse_divergence_action("use_library"), Action::UseLibrary);
  EXPECT_EQ(parse_divergence_action("keep_both"), Action::KeepBoth);
  // Near misses in case, spacing and punctuation: the text is neither trimmed nor folded, and the
  // error repeats it unchanged, trailing space included.
  for (const char* text : {"Keep_both", "KEEP_TARGET", "", "keep_both ", "keep-both"}) {
    SCOPED_TRACE(text);
    auto parsed = parse_divergence_action(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().text, std::string("未知分叉处置: ") + text);
  }
}

TEST(ProjectDivergenceTest, EveryStatusButDivergedIsRefused) {
  // The status is the text expected at the end of the refusal. BothAlike counts as "ok" although
  // both sides have left the deployed hash, because their contents agree.
  struct Case {
    Edited edited;
    const char* status;
  } const cases[] = {
      {Edited::None, "ok"},
      {Edited::Library, "behind"},
      {Edited::Copy, "locally_modified"},
      {Edited::BothAlike, "ok"},
      {Edited::CopyDeleted, "target_missing"},
  };
  for (const Case& c : cases) {
    for (const Action action : {Action::KeepTarget, Action::UseLibrary, Action::KeepBoth}) {
      SCOPED_TRACE(std::string(c.status) + " " + std::string(records::enum_text(action)));
      ProjectCopyWorld p;
      p.edit(c.edited);
      const TreeSnapshot before = p.w.disk();
      const auto rows = p.w.rows();
      auto resolved = resolve(p, action);
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error().text,
                std::string("当前项目状态不是分叉，无需三选一: ") + c.status);
      // This also covers the deleted copy: a refused UseLibrary must not bring it back from the
      // library.
      EXPECT_EQ(p.w.disk(), before);
      EXPECT_EQ(p.w.rows(), rows);
    }
  }
}

TEST(ProjectDivergenceTest, EachActionOnADivergedCopy) {
  for (const Action action : {Action::KeepTarget, Action::UseLibrary, Action::KeepBoth}) {
    SCOPED_TRACE(records::enum_text(action));
    ProjectCopyWorld p;
    p.edit(Edited::Both);
    // Both trees are kept from before the call, since an action overwrites one of the sides.
    const TreeSnapshot library_before = snapshot_tree(p.folder());
    const TreeSnapshot copy_before = snapshot_tree(p.copy);
    auto resolved = resolve(p, action);
    ASSERT_TRUE(resolved) << resolved.error().text;
    EXPECT_EQ(resolved->deployment_id, "d1");
    EXPECT_EQ(resolved->target_path, p.copy.string());
    EXPECT_EQ(resolved->status, records::DeploymentHealth::Ok);

    const TreeSnapshot winner = action == Action::KeepTarget ? copy_before : library_before;
    // Equal snapshots cannot tell two separate copies from shared files, where an edit on one side
    // would change the other as well.
    EXPECT_FALSE(testing::share_a_file(p.copy, p.folder()));
    EXPECT_EQ(snapshot_tree(p.folder()), winner);
    EXPECT_EQ(snapshot_tree(p.copy), winner);
    // Only the take-back writes the library row; the others leave it to the next listing.
    if (action == Action::KeepTarget) EXPECT_EQ(p.stored_hash(), DeployWorld::hash_of(p.folder()));
    const auto row = p.w.row("d1");
    EXPECT_EQ(row->deployed_hash, DeployWorld::hash_of(p.copy));
    EXPECT_EQ(row->health_status, records::DeploymentHealth::Ok);
    // No working folder may remain beside the copy or among the snapshots.
    EXPECT_TRUE(names_with_prefix(p.copy.parent_path(), ".velmor-").empty());
    EXPECT_TRUE(names_with_prefix(p.w.home.root() / ".velmor-snapshots", ".velmor-").empty());
    const auto kept = backups(p);
    if (action != Action::KeepBoth) {
      EXPECT_TRUE(kept.empty());
      continue;
    }
    ASSERT_EQ(kept.size(), 1u);
    // The whole name has to match: the folder name, the row id "d1" and 32 lowercase hex digits.
    EXPECT_TRUE(std::regex_match(kept[0], std::regex("demo-diverged-backup-d1-[0-9a-f]{32}")))
        << kept[0];
    EXPECT_EQ(snapshot_tree(p.copy.parent_path() / kept[0]), copy_before);
    // The kept copy shares no file with the new one, so editing either leaves the other alone.
    EXPECT_FALSE(testing::share_a_file(p.copy, p.copy.parent_path() / kept[0]));
  }
}

TEST(ProjectDivergenceTest, ASecondKeepBothLeavesASecondBackup) {
  ProjectCopyWorld p;
  p.edit(Edited::Both);
  ASSERT_TRUE(resolve(p, Action::KeepBoth));
  // The first resolution left both sides equal, so both must change again. An edit on one side
  // alone would be "behind" or "locally_modified" and be refused.
  testing::write_file(p.copy / "SKILL.md", "diverged again");
  testing::write_file(p.folder() / "SKILL.md", "library moved on");
  ASSERT_TRUE(resolve(p, Action::KeepBoth));
  const auto kept = backups(p);
  ASSERT_EQ(kept.size(), 2u);
  // Skill and row are the same both times, so the names can differ only in their hex digits.
  EXPECT_NE(kept[0], kept[1]);
  EXPECT_EQ(snapshot_tree(p.copy), snapshot_tree(p.folder()));
}

TEST(ProjectDivergenceTest, AnUnreadableLibraryIsJudgedByItsStoredHashButCannotBeWritten) {
  for (const Action action : {Action::UseLibrary, Action::KeepBoth}) {
    SCOPED_TRACE(records::enum_text(action));
    ProjectCopyWorld p;
    p.edit(Edited::Copy);
    // The edit above changed the copy alone. With the folder about to go, the stored hash stands
    // in for the library's content, and this value makes it differ from both the deployed hash and
    // the copy, which adds up to a divergence.
    ASSERT_TRUE(p.w.db().execute("UPDATE library_skills SET content_hash = 'elsewhere'"));
    stdfs::remove_all(p.folder());
    const TreeSnapshot copy_before = snapshot_tree(p.copy);
    const auto rows = p.w.rows();
    auto resolved = resolve(p, action);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().text,
              "无法读取技能目录 " + p.folder().string() + ": No such file or directory");
    EXPECT_EQ(p.w.rows(), rows);
    // UseLibrary fails before it touches the copy, whereas KeepBoth has already moved it aside by
    // the time the library turns out to be unreadable.
    if (action == Action::UseLibrary) {
      EXPECT_EQ(snapshot_tree(p.copy), copy_before);
      continue;
    }
    // The copy already waits under its backup name; its place stays empty.
    EXPECT_FALSE(stdfs::exists(p.copy));
    ASSERT_EQ(backups(p).size(), 1u);
    EXPECT_EQ(snapshot_tree(p.copy.parent_path() / backups(p)[0]), copy_before);
  }
}

TEST(ProjectDivergenceTest, ALinkInPlaceOfTheCopyIsNeverWrittenThrough) {
  ProjectCopyWorld p;
  p.edit(Edited::Both);
  const stdfs::path moved = p.w.home.root() / "moved-copy";
  // The diverged content stays the same and is merely reached through a link now, so the refusal
  // comes from what stands at the path, not from the status.
  stdfs::rename(p.copy, moved);
  testing::make_link(moved, p.copy);
  const TreeSnapshot before = p.w.disk();
  const auto rows = p.w.rows();
  auto resolved = resolve(p, Action::UseLibrary);
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error().text, testing::kForeignLinkRefused);
  EXPECT_EQ(p.w.disk(), before);
  EXPECT_EQ(p.w.rows(), rows);
}

TEST(ProjectDivergenceTest, ACopyThatCannotBeKeptAsideChangesNothing) {
  ProjectCopyWorld p;
  p.edit(Edited::Both);
  FaultyFileOps ops;
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    // Fails just the rename that moves the copy aside; for other calls the empty answer injects
    // nothing. As this is the first change KeepBoth makes, disk and rows must be as before.
    if (call.op == "rename_noreplace" && call.path == p.copy) return EACCES;
    return std::nullopt;
  });
  const TreeSnapshot before = p.w.disk();
  const auto rows = p.w.rows();
  auto resolved = resolve(p, Action::KeepBoth, ops);
  ASSERT_FALSE(resolved);
  EXPECT_TRUE(resolved.error().text.starts_with("无法保留项目副本: ")) << resolved.error().text;
  EXPECT_EQ(p.w.disk(), before);
  EXPECT_EQ(p.w.rows(), rows);
}

TEST(ProjectDivergenceTest, FaultSweepLosesNeitherSide) {
  for (const Action action : {Action::KeepTarget, Action::UseLibrary, Action::KeepBoth}) {
    SCOPED_TRACE(records::enum_text(action));
    testing::sweep_faults([action](FaultyFileOps& ops) {
      ProjectCopyWorld p;
      p.edit(Edited::Both);
      const TreeSnapshot library_before = snapshot_tree(p.folder());
      const TreeSnapshot copy_before = snapshot_tree(p.copy);
      const auto rows = p.w.rows();
      auto resolved = resolve(p, action, ops);
      if (resolved) {
        // A sweep run that succeeds must have both sides equal and the row's hash in step with
        // them.
        EXPECT_EQ(snapshot_tree(p.copy), snapshot_tree(p.folder()));
        EXPECT_EQ(p.deployed_hash(), DeployWorld::hash_of(p.copy));
        return;
      }
      // After a failure the rows and the library folder are unchanged for each of the three
      // actions, including KeepTarget, which writes to the library.
      EXPECT_EQ(p.w.rows(), rows);
      EXPECT_EQ(snapshot_tree(p.folder()), library_before);
      if (action != Action::KeepBoth) {
        EXPECT_EQ(snapshot_tree(p.copy), copy_before);
        return;
      }
      // keep_both: the copy is where it was, or kept under its backup name with its place empty.
      const auto kept = backups(p);
      if (kept.empty()) {
        EXPECT_EQ(snapshot_tree(p.copy), copy_before);
      } else {
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(snapshot_tree(p.copy.parent_path() / kept[0]), copy_before);
        EXPECT_FALSE(stdfs::exists(p.copy));
      }
    });
  }
}

}  // namespace
}  // namespace velmor::deploy
