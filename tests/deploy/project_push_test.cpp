// Pushing library content into a project copy: what each combination of edits meets, what stands
// at the copy's place instead of a folder, the write's failures and a fault sweep.
#include "deploy/project_push.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "deploy/project_copy_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using testing::DeployWorld;
using testing::Edited;
using testing::FaultyFileOps;
using testing::names_with_prefix;
using testing::ProjectCopyWorld;
using testing::snapshot_tree;
using testing::TreeSnapshot;

// Tests build a fresh ProjectCopyWorld, change the library folder or the copy on the real disk,
// then call push() and look at the copy, the deployment row and the returned error. Where nothing
// may change, the disk or the rows are compared with snapshots taken after the edits and before
// the push, so that the edits themselves don't count. A push that writes is held against the
// library folder, which the copy must then equal. Only the fault sweep swaps the file operations;
// failures of the database are injected through the world.
constexpr std::string_view kRefused =
    "项目副本有本地修改或与库内容分叉，禁止推送覆盖，请先处理冲突";

// Takes the project's root, not the path of the copy inside it, so the push has to find the copy
// itself. The skill is fixed to "s1".
Result<records::ProjectDeploymentResult> push(
    ProjectCopyWorld& p, platform::FileOps& ops = platform::system_file_ops()) {
  DeployEnv env = p.w.env(ops);
  return push_project_copy(env, "s1", p.project.string());
}

// Reads whole rows, so a change in any column shows up in a comparison, and orders them by rowid
// so that two readings line up.
std::vector<std::string> deployment_rows(ProjectCopyWorld& p) {
  return db::testing::rows(p.w.db(), "SELECT * FROM skill_deployments ORDER BY rowid");
}

TEST(ProjectPushTest, EachCombinationOfEdits) {
  struct Case {
    Edited edited;
    std::optional<std::string_view> refusal;
    bool writes;  // the copy is written from the library and the row records it
  } const cases[] = {
      {Edited::None, std::nullopt, false},      {Edited::Library, std::nullopt, true},
      {Edited::Copy, kRefused, false},          {Edited::Both, kRefused, false},
      {Edited::BothAlike, std::nullopt, false}, {Edited::CopyDeleted, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edited));
    ProjectCopyWorld p;
    p.edit(c.edited);
    // Read before the push, since the push may replace the recorded hash that the later comparison
    // needs.
    const std::string old_hash = p.deployed_hash();
    const TreeSnapshot before = p.w.disk();
    const auto rows_before = deployment_rows(p);
    auto pushed = push(p);
    // The library row follows its folder whatever the outcome.
    EXPECT_EQ(p.stored_hash(), DeployWorld::hash_of(p.folder()));
    // This form of the push keeps no journal: no operation row appears, whether it succeeds, is
    // refused or has nothing to do.
    EXPECT_EQ(db::testing::rows(p.w.db(), "SELECT COUNT(*) FROM library_operations"),
              std::vector<std::string>{"0"});
    if (c.refusal) {
      ASSERT_FALSE(pushed);
      EXPECT_EQ(pushed.error().text, *c.refusal);
    } else {
      ASSERT_TRUE(pushed) << pushed.error().text;
      EXPECT_EQ(pushed->deployment_id, "d1");
      EXPECT_EQ(pushed->target_path, p.copy.string());
      EXPECT_EQ(pushed->status, records::DeploymentHealth::Ok);
    }
    // Refused pushes end here, and so do accepted ones with nothing to write: None and BothAlike
    // report Ok, yet neither the disk nor any column of the row may change.
    if (!c.writes) {
      EXPECT_EQ(p.w.disk(), before);
      EXPECT_EQ(deployment_rows(p), rows_before);
      continue;
    }
    EXPECT_EQ(snapshot_tree(p.copy), snapshot_tree(p.folder()));
    EXPECT_TRUE(names_with_prefix(p.copy.parent_path(), ".velmor-").empty());
    const auto row = p.w.row("d1");
    EXPECT_EQ(row->deployed_hash, DeployWorld::hash_of(p.folder()));
    // Only an edited library must bring a new hash. A deleted copy is written again from the
    // library as it stands, so its hash may equal the old one.
    if (c.edited == Edited::Library) EXPECT_NE(row->deployed_hash, old_hash);
    EXPECT_EQ(row->health_status, records::DeploymentHealth::Ok);
    EXPECT_FALSE(row->last_error);
    // Checked by inequality because the test cannot know the moment at which the push stamps the
    // row.
    EXPECT_NE(row->last_checked_at, "2024-05-01T08:30:00+00:00");
    EXPECT_TRUE(p.w.announced(p.copy / "SKILL.md"));
  }
}

TEST(ProjectPushTest, WhatStandsAtTheCopysPlaceIsNeverOverwritten) {
  struct Case {
    const char* name;
    testing::Occupant occupant;
    bool library_edited;
    // A function rather than a text, because the message holds the copy's path, which exists only
    // once the case has built its world.
    std::function<std::string(const ProjectCopyWorld&)> want;
  } const cases[] = {
      {"a file", testing::Occupant::RealFile, true,
       [](const ProjectCopyWorld& p) { return "技能路径不是目录: " + p.copy.string(); }},
      {"a dangling link", testing::Occupant::DanglingLink, true,
       [](const ProjectCopyWorld& p) {
         // The entry itself exists, but reading goes through the link to a missing folder, so the
         // system's "no such file" text appears under the copy's own path.
         return "无法读取技能目录 " + p.copy.string() + ": No such file or directory";
       }},
      {"a link to a folder of another content", testing::Occupant::ForeignLink, false,
       [](const ProjectCopyWorld&) { return std::string(kRefused); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectCopyWorld p;
    // The world starts with a real copy there; it has to go before another occupant can take the
    // place.
    stdfs::remove_all(p.copy);
    p.w.place(c.occupant, p.copy, p.folder());
    if (c.library_edited) p.edit(Edited::Library);
    const TreeSnapshot before = p.w.disk();
    const auto rows_before = deployment_rows(p);
    auto pushed = push(p);
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error().text, c.want(p));
    EXPECT_EQ(p.w.disk(), before);
    EXPECT_EQ(deployment_rows(p), rows_before);
  }
}

// Reading through the link yields exactly the deployed content, so by content alone this would be
// an ordinary update after a library edit. The refusal must therefore come from the link itself,
// which is why the text differs from kRefused.
TEST(ProjectPushTest, ALinkToAFolderThatStillHoldsTheDeployedContentIsRefused) {
  ProjectCopyWorld p;
  const stdfs::path moved = p.w.home.root() / "moved-copy";
  stdfs::rename(p.copy, moved);
  testing::make_link(moved, p.copy);
  p.edit(Edited::Library);
  const TreeSnapshot before = p.w.disk();
  auto pushed = push(p);
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error().text, testing::kForeignLinkRefused);
  EXPECT_EQ(p.w.disk(), before);
}

TEST(ProjectPushTest, AnUnreadableLibraryFailsBeforeTheCopyIsExamined) {
  ProjectCopyWorld p;
  stdfs::remove_all(p.folder());
  const TreeSnapshot before = p.w.disk();
  auto pushed = push(p);
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error().text,
            "无法读取技能目录 " + p.folder().string() + ": No such file or directory");
  EXPECT_EQ(p.w.disk(), before);
}

// Removing .agents takes the copy's parent folders too, so the push must create them again. The
// library is not edited: the missing copy alone is reason enough to write.
TEST(ProjectPushTest, ACopyWhoseProjectSkillsFolderIsGoneIsWrittenAnew) {
  ProjectCopyWorld p;
  stdfs::remove_all(p.project / ".agents");
  auto pushed = push(p);
  ASSERT_TRUE(pushed) << pushed.error().text;
  EXPECT_EQ(snapshot_tree(p.copy), snapshot_tree(p.folder()));
  EXPECT_EQ(p.w.row("d1")->health_status, records::DeploymentHealth::Ok);
}

// The files are written before the row and are not rolled back when the update fails. The copy
// then matches the library while the row still holds its old values.
TEST(ProjectPushTest, AFailedRowWriteLeavesTheNewContentAndTheOldRow) {
  ProjectCopyWorld p;
  p.edit(Edited::Library);
  p.w.fail_statements("UPDATE ON skill_deployments");
  const auto rows_before = deployment_rows(p);
  auto pushed = push(p);
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error().text, "injected failure");
  EXPECT_EQ(snapshot_tree(p.copy), snapshot_tree(p.folder()));
  EXPECT_EQ(deployment_rows(p), rows_before);
}

TEST(ProjectPushTest, FaultSweep) {
  // The world is built inside the callback, so each run starts from the same state, and its setup
  // uses the ordinary file operations; faults can strike only within push().
  testing::sweep_faults([](FaultyFileOps& ops) {
    ProjectCopyWorld p;
    p.edit(Edited::Library);
    const TreeSnapshot old_copy = snapshot_tree(p.copy);
    const auto rows_before = deployment_rows(p);
    auto pushed = push(p, ops);
    if (!pushed) {
      EXPECT_EQ(snapshot_tree(p.copy), old_copy);
      EXPECT_TRUE(names_with_prefix(p.copy.parent_path(), ".velmor-").empty());
      EXPECT_EQ(deployment_rows(p), rows_before);
      return;
    }
    // A push may survive a fault and report success, but then the copy must be complete and the
    // recorded hash must match it.
    EXPECT_EQ(snapshot_tree(p.copy), snapshot_tree(p.folder()));
    EXPECT_EQ(p.deployed_hash(), DeployWorld::hash_of(p.folder()));
  });
}

}  // namespace
}  // namespace velmor::deploy
