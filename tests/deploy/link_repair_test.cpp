// Repairing a link deployment: what each occupant of the target meets with and without
// confirmation, refusals, a junction standing in for a link, a link that cannot be made, a moved
// link that cannot be deleted, the journal, and a fault sweep over the rebuild.
#include "deploy/link_repair.h"

#include <gtest/gtest.h>

#include <cstring>

#include "db/db_test_support.h"
#include "deploy/link_world.h"
#include "records/json.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using testing::DeployWorld;
using testing::FaultyFileOps;
using testing::LinkWorld;
using testing::Occupant;
using testing::snapshot_tree;
using testing::TreeSnapshot;

// The two refusals differ in what lifts them: confirming lets a foreign link be replaced, but a
// real folder or file is refused even when confirmed.
constexpr std::string_view kRealTarget = "目标已被真实目录或文件替换，拒绝自动覆盖，请先确认处置";
constexpr std::string_view kNeedsConfirm = "目标是外部链接，需确认后才能重建正确链接";

// The defaults name the skill and deployment that LinkWorld sets up. Tests pass other ids to reach
// the lookup refusals, and other ops to inject file faults.
Result<records::DeploymentOutcome> repair(LinkWorld& l, bool confirm,
                                          const std::string& skill = "s1",
                                          const std::string& id = "d1",
                                          platform::FileOps& ops = platform::system_file_ops()) {
  DeployEnv env = l.w.env(ops);
  return repair_link_deployment(env, skill, id, confirm);
}

TEST(LinkRepairTest, EachOccupantWithAndWithoutConfirmation) {
  // Refused leaves disk and rows alone. Marked means the link was already right, so only the row
  // is brought up to date. Rebuilt means a new link was made and the hash was taken afresh.
  enum class Want { Refused, Marked, Rebuilt };
  struct Case {
    const char* name;
    Occupant occupant;
    bool confirm;
    Want want;
    std::string_view refusal = {};
  } const cases[] = {
      {"deleted by hand", Occupant::Absent, false, Want::Rebuilt},
      {"correct link", Occupant::LinkToLibrary, false, Want::Marked},
      {"correct link, confirmed", Occupant::LinkToLibrary, true, Want::Marked},
      {"foreign link", Occupant::ForeignLink, false, Want::Refused, kNeedsConfirm},
      {"foreign link, confirmed", Occupant::ForeignLink, true, Want::Rebuilt},
      {"dangling link, confirmed", Occupant::DanglingLink, true, Want::Rebuilt},
      {"real folder", Occupant::RealDir, true, Want::Refused, kRealTarget},
      {"real file", Occupant::RealFile, true, Want::Refused, kRealTarget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkWorld l(c.occupant, DeploymentMode::Symlink);
    // The row starts out broken with an error text, so finding Ok and no error later proves that
    // the repair wrote both.
    const auto sql =
        "UPDATE skill_deployments SET health_status = 'link_broken', "
        "last_error = 'was broken'";
    ASSERT_TRUE(l.w.db().execute(sql));
    const TreeSnapshot before = l.w.disk();
    const TreeSnapshot elsewhere = snapshot_tree(l.w.elsewhere);
    // Read after the update above, so a refusal must also leave the broken status and its error
    // text as they were.
    const auto rows = l.w.rows();
    auto repaired = repair(l, c.confirm);
    if (c.want == Want::Refused) {
      ASSERT_FALSE(repaired);
      EXPECT_EQ(repaired.error().text, c.refusal);
      EXPECT_EQ(l.w.disk(), before);
      EXPECT_EQ(l.w.rows(), rows);
      continue;
    }
    ASSERT_TRUE(repaired) << repaired.error().text;
    EXPECT_EQ(
        records::to_json(*repaired),
        R"({"targetKind":"agent_global","targetInstanceId":"agent:1","targetProjectRoot":null,)"
        R"("deploymentId":"d1","targetPath":")" +
            l.target.string() + R"(","success":true,"error":null})");
    EXPECT_EQ(snapshot_tree(l.target), l.linked());
    // Replacing a foreign link removes only the link; the folder it led to stays as it was.
    EXPECT_EQ(snapshot_tree(l.w.elsewhere), elsewhere);
    EXPECT_TRUE(l.siblings(".velmor-").empty());
    const auto row = l.w.row("d1");
    EXPECT_EQ(row->health_status, records::DeploymentHealth::Ok);
    EXPECT_FALSE(row->last_error);
    // A link that was already correct keeps the hash in its row. A rebuilt one gets the hash of
    // the library folder as it is now.
    EXPECT_EQ(row->deployed_hash,
              c.want == Want::Marked ? "deployed-hash" : DeployWorld::hash_of(l.folder()));
    // The repair tells the scan watcher nothing.
    EXPECT_FALSE(l.w.announced(l.target / "x"));
  }
}

// Confirmation is given throughout, so it can't be what is missing. The cases go one check deeper
// each time: an unknown skill, a deployment that exists but belongs to another skill, and one that
// belongs to the skill but is a copy.
TEST(LinkRepairTest, RefusalsBeforeAnyChange) {
  LinkWorld l(Occupant::Absent, DeploymentMode::Symlink);
  l.w.add_skill("s2", "other");
  l.w.add_row(l.w.agent_row("c1", "s2", l.w.skills / "other", DeploymentMode::Copy));
  const TreeSnapshot before = l.w.disk();
  const auto rows = l.w.rows();
  struct Case {
    std::string skill;
    std::string id;
    std::string want;
  } const cases[] = {
      {"nope", "d1", "库记录不存在"},
      {"s2", "d1", "部署记录不存在"},
      {"s2", "c1", "只有软链部署支持链接修复"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    auto repaired = repair(l, true, c.skill, c.id);
    ASSERT_FALSE(repaired);
    EXPECT_EQ(repaired.error().text, c.want);
  }
  // Checked once after all three calls, since none of them may leave a trace.
  EXPECT_EQ(l.w.disk(), before);
  EXPECT_EQ(l.w.rows(), rows);
}

TEST(LinkRepairTest, AJunctionStandsInForALinkAndBothFailingPutsTheForeignLinkBack) {
  LinkWorld l(Occupant::ForeignLink, DeploymentMode::Symlink);
  l.w.links.symlink_error = EPERM;
  l.w.links.junction_error = EACCES;
  const TreeSnapshot before = l.w.disk();
  auto failed = repair(l, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, std::string("无法创建链接部署（软链失败：") +
                                     std::strerror(EPERM) + "；junction 失败：" +
                                     std::strerror(EACCES) + "）");
  // The foreign link had to make way before the new one could be tried, so with both kinds failing
  // it has to be put back exactly.
  EXPECT_EQ(l.w.disk(), before);

  // A junction that works is recorded as a link all the same (the scripted one makes a symlink).
  struct JunctionOnly : testing::ScriptedLinkOps {
    platform::OsResult<void> create_junction(const stdfs::path& target,
                                             const stdfs::path& link) override {
      // The override records the attempt itself, so the list below still shows the order of both
      // calls.
      attempts.emplace_back("junction");
      return platform::system_link_ops().create_dir_symlink(target, link);
    }
  } junction;
  // Without this error the symlink would succeed and the junction would never be tried.
  junction.symlink_error = EPERM;
  // Built by hand so that this link implementation is used in place of the world's own. The world
  // can be reused because the failed repair above left the foreign link where it was.
  DeployEnv env{l.w.db(), l.w.library, l.w.suppression, junction};
  ASSERT_TRUE(repair_link_deployment(env, "s1", "d1", true));
  EXPECT_EQ(junction.attempts, (std::vector<std::string>{"symlink", "junction"}));
  EXPECT_EQ(l.w.row("d1")->mode, DeploymentMode::Symlink);
  EXPECT_EQ(snapshot_tree(l.target), l.linked());
}

// The old link is moved aside, the new one made, and the old one deleted last. When only that
// deletion fails, the repair stands, and the error tells the caller about the leftover.
TEST(LinkRepairTest, AMovedLinkThatCannotBeDeletedIsAnErrorAfterTheRepair) {
  LinkWorld l(Occupant::ForeignLink, DeploymentMode::Symlink);
  FaultyFileOps ops;
  testing::fail_removals_of(ops, ".velmor-link-repair-");
  auto repaired = repair(l, true, "s1", "d1", ops);
  ASSERT_FALSE(repaired);
  EXPECT_TRUE(repaired.error().text.starts_with("无法清理临时快照 ")) << repaired.error().text;
  EXPECT_EQ(snapshot_tree(l.target), l.linked());
  const auto kept = l.siblings(".velmor-link-repair-");
  ASSERT_EQ(kept.size(), 1u);
  // The leftover is the moved link itself, still storing its old destination, so nothing about it
  // is lost.
  EXPECT_EQ(snapshot_tree(l.w.skills / kept[0]),
            (TreeSnapshot{{"", "link " + l.w.elsewhere.string()}}));
}

// Three runs leave two entries: the unconfirmed one is recorded as failed with its refusal text,
// and the confirmed one as completed without an error.
TEST(LinkRepairTest, TheJournalRecordsEachRun) {
  LinkWorld l(Occupant::ForeignLink, DeploymentMode::Symlink);
  DeployEnv env = l.w.env();
  ASSERT_FALSE(repair_link_deployment_journaled(env, "s1", "d1", false));
  ASSERT_TRUE(repair_link_deployment_journaled(env, "s1", "d1", true));
  auto unknown = repair_link_deployment_journaled(env, "nope", "d1", true);
  ASSERT_FALSE(unknown);
  // This is SQLite's message and not the repair's own "库记录不存在": the journal entry can't refer to
  // an unknown skill, so the run ends there and leaves no entry.
  EXPECT_EQ(unknown.error().text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(l.journal(),
            (std::vector<std::string>{
                "library_link_repair|failed|failed|s1|d1|NULL|" + std::string(kNeedsConfirm),
                "library_link_repair|database_committed|completed|s1|d1|NULL|NULL"}));
}

TEST(LinkRepairTest, FaultSweepPutsTheForeignLinkBackOrRepairs) {
  // The world is built anew for every run, and only the repair gets the faulty ops, so its setup
  // can't be hit by a fault.
  testing::sweep_faults([](FaultyFileOps& ops) {
    LinkWorld l(Occupant::ForeignLink, DeploymentMode::Symlink);
    const TreeSnapshot before = l.w.disk();
    const auto rows = l.w.rows();
    auto repaired = repair(l, true, "s1", "d1", ops);
    // An error about the temporary snapshot comes after the repair has taken effect, so it is held
    // to the same link and hash as a success. Any other error must mean that nothing changed.
    if (repaired || repaired.error().text.find("临时快照") != std::string::npos) {
      EXPECT_EQ(snapshot_tree(l.target), l.linked());
      EXPECT_EQ(l.w.row("d1")->deployed_hash, DeployWorld::hash_of(l.folder()));
      // A success leaves no hidden entry; a failed cleanup leaves exactly one, the old link that
      // couldn't be deleted.
      EXPECT_EQ(l.siblings(".velmor-").size(), repaired ? 0u : 1u);
      return;
    }
    // Disk and rows are checked together, because a restored link beside an updated row, or the
    // reverse, would leave the record at odds with the target.
    EXPECT_EQ(l.w.disk(), before);
    EXPECT_EQ(l.w.rows(), rows);
  });
}

}  // namespace
}  // namespace velmor::deploy
