// Removing one deployment: what each occupant of the target meets under a copy and a link row,
// unknown deployments, a row delete that fails, a staged sibling that cannot be deleted, the
// journalled form, and a fault sweep over the file-system calls.
#include "deploy/uninstall_deployment.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "deploy/deploy_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using testing::DeployWorld;
using testing::FaultyFileOps;
using testing::names_with_prefix;
using testing::Occupant;
using testing::snapshot_tree;
using testing::TreeSnapshot;

// Tests put an occupant at the target, record it as a copy or a link, and remove it through
// uninstall() or the journalled form. The removal moves the target aside, deletes the row, then
// deletes what was set aside. A failure up to the row delete must restore the disk and keep the
// row; after it, a leftover sibling is tolerated and the call still succeeds. The disk snapshots
// are taken before the call to prove both sides.
constexpr std::string_view kForeign = testing::kForeignLinkRefused;
constexpr std::string_view kRealDir = testing::kRealDirRefused;
constexpr std::string_view kRealFile = testing::kRealFileRefused;

// One skill with one deployment, "d1", whose recorded mode and actual occupant are chosen
// separately, so that a row can disagree with the disk.
struct UninstallWorld {
  explicit UninstallWorld(Occupant occupant, DeploymentMode mode) {
    w.add_skill("s1", "demo");
    w.place(occupant, target, w.skill_folder("demo"));
    w.add_row(w.agent_row("d1", "s1", target, mode));
  }
  // The defaults name the existing deployment; tests override the ids to miss it, or the file
  // operations to inject faults.
  Result<void> uninstall(const std::string& skill = "s1", const std::string& id = "d1",
                         platform::FileOps& ops = platform::system_file_ops()) {
    DeployEnv env = w.env(ops);
    return uninstall_deployment(env, skill, id);
  }
  DeployWorld w;
  // Must stay declared after `w`, since its initializer reads w.skills and members are initialized
  // in order of declaration.
  stdfs::path target = w.skills / "demo";
};

// The row's mode decides what may go: a copy row covers a real folder, a link row covers a link
// wherever it leads, and neither covers a plain file. A target already gone is no error; its row
// is still removed.
TEST(UninstallDeploymentTest, EachOccupantUnderEachMode) {
  struct Case {
    const char* name;
    Occupant occupant;
    DeploymentMode mode;
    std::optional<std::string_view> refusal;  // none: removed with its row
  } const cases[] = {
      {"copy deleted by hand", Occupant::Absent, DeploymentMode::Copy, std::nullopt},
      {"link deleted by hand", Occupant::Absent, DeploymentMode::Symlink, std::nullopt},
      {"copy in place", Occupant::RealDir, DeploymentMode::Copy, std::nullopt},
      {"link in place", Occupant::LinkToLibrary, DeploymentMode::Symlink, std::nullopt},
      {"link now elsewhere", Occupant::ForeignLink, DeploymentMode::Symlink, std::nullopt},
      {"dangling link", Occupant::DanglingLink, DeploymentMode::Symlink, std::nullopt},
      {"copy that became a link", Occupant::LinkToLibrary, DeploymentMode::Copy, kForeign},
      {"copy that became a foreign link", Occupant::ForeignLink, DeploymentMode::Copy, kForeign},
      {"copy that became a dangling link", Occupant::DanglingLink, DeploymentMode::Copy, kForeign},
      {"link that became a folder", Occupant::RealDir, DeploymentMode::Symlink, kRealDir},
      {"copy that became a file", Occupant::RealFile, DeploymentMode::Copy, kRealFile},
      {"link that became a file", Occupant::RealFile, DeploymentMode::Symlink, kRealFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UninstallWorld u(c.occupant, c.mode);
    const TreeSnapshot before = u.w.disk();
    const auto rows_before = u.w.rows();
    auto removed = u.uninstall();
    if (c.refusal) {
      ASSERT_FALSE(removed);
      EXPECT_EQ(removed.error().text, *c.refusal);
      EXPECT_EQ(u.w.disk(), before);
      EXPECT_EQ(u.w.rows(), rows_before);
      continue;
    }
    ASSERT_TRUE(removed) << removed.error().text;
    // symlink_status looks at the entry itself. A plain exists() follows links and would report a
    // dangling link as gone even if it were still there.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(u.target)));
    EXPECT_TRUE(names_with_prefix(u.w.skills, ".velmor-").empty());
    EXPECT_TRUE(u.w.rows_of("s1").empty());
    // Only the target went: the library folder and whatever a link led to stay.
    TreeSnapshot expected = before;
    // The prefix drops the target's own entry together with everything below it; all other entries
    // must be equal before and after.
    std::erase_if(expected, [](const auto& e) { return e.first.starts_with("agent/skills/demo"); });
    EXPECT_EQ(u.w.disk(), expected);
    EXPECT_TRUE(u.w.announced(u.target / "x"));
  }
}

TEST(UninstallDeploymentTest, UnknownDeploymentsAreNotFound) {
  UninstallWorld u(Occupant::LinkToLibrary, DeploymentMode::Symlink);
  u.w.add_skill("s2", "other");
  const TreeSnapshot before = u.w.disk();
  // The first pair has an unknown id; the second has a real id under the wrong skill. "s2" exists,
  // so that miss comes from the pairing: skill and deployment must both match.
  for (const auto& [skill, id] : {std::pair{"s1", "nope"}, std::pair{"s2", "d1"}}) {
    auto removed = u.uninstall(skill, id);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().text, "部署记录不存在");
  }
  EXPECT_EQ(u.w.disk(), before);
  EXPECT_EQ(u.w.rows_of("s1").size(), 1u);
}

// An identical disk means more than the target being back: no staged sibling may remain beside it
// either.
TEST(UninstallDeploymentTest, AFailedRowDeleteBringsTheTargetBackUnderItsName) {
  UninstallWorld u(Occupant::RealDir, DeploymentMode::Copy);
  u.w.fail_statements("DELETE ON skill_deployments");
  const TreeSnapshot before = u.w.disk();
  auto removed = u.uninstall();
  ASSERT_FALSE(removed);
  // Searched for rather than compared whole, so the message may carry other text around the cause.
  EXPECT_NE(removed.error().text.find("injected failure"), std::string::npos);
  EXPECT_EQ(u.w.disk(), before);
  EXPECT_EQ(u.w.rows_of("s1").size(), 1u);
}

TEST(UninstallDeploymentTest, ASiblingThatCannotBeDeletedStaysAndTheRemovalSucceeds) {
  UninstallWorld u(Occupant::RealDir, DeploymentMode::Copy);
  FaultyFileOps ops;
  // Only tree removal fails. Moving the target aside and deleting the row go through, so the
  // failure strikes after the uninstall has taken effect.
  ops.fail_when([](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "remove_tree") return EBUSY;
    return std::nullopt;
  });
  auto removed = u.uninstall("s1", "d1", ops);
  ASSERT_TRUE(removed) << removed.error().text;
  EXPECT_TRUE(u.w.rows_of("s1").empty());
  EXPECT_FALSE(stdfs::exists(u.target));
  const auto left = names_with_prefix(u.w.skills, ".velmor-uninstall-");
  ASSERT_EQ(left.size(), 1u);
  // The name is the prefix, a 36-character id, a hyphen and "demo": 18 + 36 + 1 + 4 = 59
  // characters.
  EXPECT_EQ(left[0].size(), std::string(".velmor-uninstall-").size() + 36 + 1 + 4);
  EXPECT_TRUE(left[0].ends_with("-demo"));
}

TEST(UninstallDeploymentTest, TheJournalRecordsTheDeploymentIdAndTheOutcome) {
  UninstallWorld u(Occupant::LinkToLibrary, DeploymentMode::Symlink);
  DeployEnv env = u.w.env();
  auto missing = uninstall_deployment_journaled(env, "s1", "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "部署记录不存在");
  ASSERT_TRUE(uninstall_deployment_journaled(env, "s1", "d1"));
  // An unknown skill breaks the journal's own foreign key, so this call leaves no journal row;
  // only the two earlier calls appear below.
  auto unknown = uninstall_deployment_journaled(env, "no-such-skill", "d1");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text, "FOREIGN KEY constraint failed");
  // Rows come in call order. The target_path column holds the deployment id as it was passed in,
  // not a path, even when no such deployment exists.
  EXPECT_EQ(
      db::testing::rows(u.w.db(),
                        "SELECT operation_type, phase, status, library_skill_id, target_path, "
                        "last_error, source_path, resolution_json FROM library_operations "
                        "ORDER BY rowid"),
      (std::vector<std::string>{
          "library_uninstall|failed|failed|s1|nope|部署记录不存在|NULL|NULL",
          "library_uninstall|database_committed|completed|s1|d1|NULL|NULL|NULL"}));
}

TEST(UninstallDeploymentTest, FaultSweep) {
  for (const DeploymentMode mode : {DeploymentMode::Copy, DeploymentMode::Symlink}) {
    testing::sweep_faults([mode](FaultyFileOps& ops) {
      // The occupant matches the mode, so no refusal gets in the way and any failure comes from an
      // injected fault.
      UninstallWorld u(mode == DeploymentMode::Copy ? Occupant::RealDir : Occupant::LinkToLibrary,
                       mode);
      const TreeSnapshot old_target = snapshot_tree(u.target);
      const TreeSnapshot before = u.w.disk();
      auto removed = u.uninstall("s1", "d1", ops);
      if (!removed) {
        EXPECT_EQ(u.w.disk(), before);
        EXPECT_EQ(u.w.rows_of("s1").size(), 1u);
        return;
      }
      EXPECT_TRUE(u.w.rows_of("s1").empty());
      EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(u.target)));
      // A leftover is allowed after success, but it must still be the whole old target, not a
      // half-deleted one.
      for (const std::string& left : names_with_prefix(u.w.skills, ".velmor-")) {
        EXPECT_EQ(snapshot_tree(u.w.skills / left), old_target);
      }
    });
  }
}

}  // namespace
}  // namespace velmor::deploy
