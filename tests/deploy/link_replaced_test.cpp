// Settling a replaced link: what each occupant of the target meets under each action, the
// refusals, a link that cannot be made or recorded, a staged copy that cannot be deleted, the
// journal with its stored answer, and fault sweeps over keep_both and use_library.
#include "deploy/link_replaced.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "db/db_test_support.h"
#include "deploy/link_world.h"
#include "records/json.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using records::LinkReplacedAction;
using testing::DeployWorld;
using testing::FaultyFileOps;
using testing::LinkWorld;
using testing::Occupant;
using testing::snapshot_tree;
using testing::TreeSnapshot;

// Names of the entries that the rebuild sets aside next to the target start with this. The
// keep_target check looks for the shorter ".velmor-" instead, so that a hidden sibling under
// another name would also be noticed.
constexpr const char* kPrefix = ".velmor-link-replaced-";
constexpr LinkReplacedAction kActions[] = {
    LinkReplacedAction::KeepTarget, LinkReplacedAction::UseLibrary, LinkReplacedAction::KeepBoth};

// Builds a new environment for each call, so one world can take several calls. The defaults name
// the skill and row that LinkWorld creates; fault tests pass their own ops, which then reach the
// resolution but not the setup of the world.
Result<records::LinkReplacedResolution> resolve(
    LinkWorld& l, LinkReplacedAction action, const std::string& skill = "s1",
    const std::string& id = "d1", platform::FileOps& ops = platform::system_file_ops()) {
  DeployEnv env = l.w.env(ops);
  return resolve_replaced_link(env, skill, id, action);
}

TEST(LinkReplacedTest, AnythingButARealFolderOrFileIsNotAReplacedLink) {
  struct Case {
    Occupant occupant;
    const char* kind;
  } const cases[] = {
      {Occupant::LinkToLibrary, "LinkToSource"},
      {Occupant::Absent, "Absent"},
      {Occupant::ForeignLink, "ForeignLink"},
      {Occupant::DanglingLink, "ForeignLink"},
  };
  // Four occupants under three actions give twelve worlds. The action makes no difference to the
  // refusal, and a dangling link is reported under the same kind as a link that leads elsewhere.
  for (const Case& c : cases) {
    for (const LinkReplacedAction action : kActions) {
      SCOPED_TRACE(std::string(c.kind) + " " + std::string(records::enum_text(action)));
      LinkWorld l(c.occupant, DeploymentMode::Symlink);
      const TreeSnapshot before = l.w.disk();
      const auto rows = l.w.rows();
      auto resolved = resolve(l, action);
      ASSERT_FALSE(resolved);
      // The kind found at the target is part of the message: an absent target gives "目标当前状态为
      // Absent，不是 link_replaced".
      EXPECT_EQ(resolved.error().text,
                std::string("目标当前状态为 ") + c.kind + "，不是 link_replaced");
      EXPECT_EQ(l.w.disk(), before);
      EXPECT_EQ(l.w.rows(), rows);
    }
  }
}

TEST(LinkReplacedTest, EachActionOnARealFolderAndARealFile) {
  for (const Occupant occupant : {Occupant::RealDir, Occupant::RealFile}) {
    for (const LinkReplacedAction action : kActions) {
      SCOPED_TRACE(std::string(occupant == Occupant::RealDir ? "folder " : "file ") +
                   std::string(records::enum_text(action)));
      LinkWorld l(occupant, DeploymentMode::Symlink);
      // A second deployment of the same skill, held by another agent. It must outlive each action;
      // a keep_target that deleted rows by skill instead of by deployment id would take it along.
      l.w.add_row(
          l.w.agent_row("d2", "s1", l.w.skills / "second", DeploymentMode::Symlink, "agent:2"));
      // Both snapshots have to be taken before the call, because the rebuild puts a link where the
      // real content stood and the old content can then be compared only with this record.
      const TreeSnapshot replaced = snapshot_tree(l.target);
      const TreeSnapshot library = snapshot_tree(l.folder());
      auto resolved = resolve(l, action);
      ASSERT_TRUE(resolved) << resolved.error().text;
      EXPECT_EQ(resolved->deployment_id, "d1");
      EXPECT_EQ(resolved->action, action);
      EXPECT_EQ(resolved->target_path, l.target.string());
      // use_library means that the library's content wins at the target; in no action does the
      // replaced content flow back into the library.
      EXPECT_EQ(snapshot_tree(l.folder()), library);
      EXPECT_TRUE(l.w.row("d2"));

      // Keeping the target gives up the deployment: the content stays where it is, so the
      // preserved path is the target itself, and row d1 goes. Nothing on disk changes, hence
      // neither a hidden sibling nor an announcement is expected.
      if (action == LinkReplacedAction::KeepTarget) {
        EXPECT_EQ(resolved->preserved_path, l.target.string());
        EXPECT_TRUE(resolved->deployment_removed);
        EXPECT_EQ(snapshot_tree(l.target), replaced);
        EXPECT_FALSE(l.w.row("d1"));
        EXPECT_TRUE(l.siblings(".velmor-").empty());
        EXPECT_FALSE(l.w.announced(l.target / "x"));
        continue;
      }
      EXPECT_FALSE(resolved->deployment_removed);
      // A folder holding the same files as the library would not pass here, as linked() describes
      // a link and its destination.
      EXPECT_EQ(snapshot_tree(l.target), l.linked());
      const auto row = l.w.row("d1");
      ASSERT_TRUE(row);
      EXPECT_EQ(row->mode, DeploymentMode::Symlink);
      // The recorded hash is that of the library folder, which the new link leads to, not that of
      // the content which was set aside.
      EXPECT_EQ(row->deployed_hash, DeployWorld::hash_of(l.folder()));
      EXPECT_EQ(row->health_status, records::DeploymentHealth::Ok);
      EXPECT_FALSE(row->fallback_reason);
      EXPECT_FALSE(row->last_error);
      EXPECT_TRUE(l.w.announced(l.target / "x"));
      const auto kept = l.siblings(kPrefix);
      // Both rebuilding actions end with the same link and row and differ in the staged copy:
      // use_library leaves none, keep_both leaves exactly one and reports its path.
      if (action == LinkReplacedAction::UseLibrary) {
        EXPECT_FALSE(resolved->preserved_path);
        EXPECT_TRUE(kept.empty());
        continue;
      }
      ASSERT_EQ(kept.size(), 1u);
      // The name is the prefix, a lower-case hex id in groups of 8-4-4-4-12 and the target's own
      // name. The {3} covers the three middle groups, so 01234567-89ab-cdef-0123-456789abcdef
      // would match between the prefix and "-demo".
      EXPECT_TRUE(std::regex_match(
          kept[0],
          std::regex("\\.velmor-link-replaced-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}-demo")))
          << kept[0];
      EXPECT_EQ(resolved->preserved_path, (l.w.skills / kept[0]).string());
      EXPECT_EQ(snapshot_tree(l.w.skills / kept[0]), replaced);
    }
  }
}

TEST(LinkReplacedTest, RefusalsBeforeAnyChange) {
  // One world serves the twelve refused calls. Disk and rows are compared once after the loop,
  // where a change left by one of the calls would still show.
  LinkWorld l(Occupant::RealDir, DeploymentMode::Symlink);
  // Skill s2 and its copy row c1 separate two refusals. d1 exists but belongs to s1, so asking for
  // it under s2 reads like a missing row; c1 does belong to s2 and is turned down for its mode.
  l.w.add_skill("s2", "other");
  l.w.add_row(l.w.agent_row("c1", "s2", l.w.skills / "other", DeploymentMode::Copy));
  const TreeSnapshot before = l.w.disk();
  const auto rows = l.w.rows();
  struct Case {
    const char* name;
    std::string skill;
    std::string id;
    std::string want;
  } const cases[] = {
      {"unknown skill", "nope", "d1", "库记录不存在"},
      {"unknown deployment", "s1", "nope", "部署记录不存在"},
      {"another skill's deployment", "s2", "d1", "部署记录不存在"},
      {"a copy deployment", "s2", "c1", "只有软链部署支持 link_replaced 处置"},
  };
  for (const Case& c : cases) {
    for (const LinkReplacedAction action : kActions) {
      SCOPED_TRACE(c.name);
      auto resolved = resolve(l, action, c.skill, c.id);
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error().text, c.want);
    }
  }
  EXPECT_EQ(l.w.disk(), before);
  EXPECT_EQ(l.w.rows(), rows);
}

TEST(LinkReplacedTest, AnUnreadableLibraryFolderFailsEveryActionKeepTargetToo) {
  for (const LinkReplacedAction action : kActions) {
    SCOPED_TRACE(records::enum_text(action));
    LinkWorld l(Occupant::RealDir, DeploymentMode::Symlink);
    // The library folder goes before the snapshot is taken, so its absence is part of the expected
    // state. keep_target would not need the library's content, yet it fails as well and must leave
    // d1 in place.
    stdfs::remove_all(l.folder());
    const TreeSnapshot before = l.w.disk();
    auto resolved = resolve(l, action);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().text,
              "无法读取技能目录 " + l.folder().string() + ": No such file or directory");
    EXPECT_EQ(l.w.disk(), before);
    EXPECT_TRUE(l.w.row("d1"));
  }
}

TEST(LinkReplacedTest, ALinkThatCannotBeMadeOrRecordedPutsTheRealContentBack) {
  for (const bool link_fails : {true, false}) {
    SCOPED_TRACE(link_fails ? "no link" : "no row");
    LinkWorld l(Occupant::RealDir, DeploymentMode::Symlink);
    // Two points of failure with one expected end. If the link is refused, the real folder has to
    // come back; if the row update fails, the new link has to make way for it too.
    if (link_fails) {
      l.w.links.symlink_error = EPERM;
    } else {
      l.w.fail_statements("UPDATE ON skill_deployments");
    }
    const TreeSnapshot before = l.w.disk();
    const auto rows = l.w.rows();
    auto resolved = resolve(l, LinkReplacedAction::KeepBoth);
    ASSERT_FALSE(resolved);
    if (link_fails) {
      EXPECT_TRUE(resolved.error().text.starts_with("无法创建链接部署（软链失败："))
          << resolved.error().text;
      // The system's own wording is looked up at run time, since the text for EPERM can differ
      // between platforms.
      EXPECT_NE(resolved.error().text.find(std::strerror(EPERM)), std::string::npos);
    } else {
      EXPECT_EQ(resolved.error().text, "injected failure");
    }
    EXPECT_EQ(l.w.disk(), before);
    EXPECT_EQ(l.w.rows(), rows);
  }
}

TEST(LinkReplacedTest, AStagedCopyThatCannotBeDeletedIsAnErrorAfterTheRebuild) {
  LinkWorld l(Occupant::RealDir, DeploymentMode::Symlink);
  FaultyFileOps ops;
  // Blocks removals of staged names only. The target is called "demo", so operations on it go
  // through and the rebuild gets as far as its clean-up.
  testing::fail_removals_of(ops, kPrefix);
  auto resolved = resolve(l, LinkReplacedAction::UseLibrary, "s1", "d1", ops);
  ASSERT_FALSE(resolved);
  // The staged name holds a generated id that the test cannot predict, so it is read back from the
  // folder and then used to check the path in the message.
  const auto kept = l.siblings(kPrefix);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(
      resolved.error().text.starts_with("无法清理临时快照 " + (l.w.skills / kept[0]).string()))
      << resolved.error().text;
  EXPECT_EQ(snapshot_tree(l.target), l.linked());
  EXPECT_EQ(l.w.row("d1")->deployed_hash, DeployWorld::hash_of(l.folder()));
}

TEST(LinkReplacedTest, TheJournalKeepsTheAnswerOfASuccess) {
  LinkWorld l(Occupant::RealDir, DeploymentMode::Symlink);
  DeployEnv env = l.w.env();
  // Three calls leave two journal rows. A missing deployment of a known skill is journaled as
  // failed, whereas an unknown skill breaks the foreign key of the journal row itself, so that
  // call leaves no trace.
  auto refused = resolve_replaced_link_journaled(env, "s1", "nope", LinkReplacedAction::KeepTarget);
  ASSERT_FALSE(refused);
  auto resolved = resolve_replaced_link_journaled(env, "s1", "d1", LinkReplacedAction::KeepBoth);
  ASSERT_TRUE(resolved) << resolved.error().text;
  auto unknown = resolve_replaced_link_journaled(env, "nope", "d1", LinkReplacedAction::KeepBoth);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text, "FOREIGN KEY constraint failed");
  // For this operation the source path column carries the deployment id and the target path column
  // the action, as in "s1|d1|keep_both".
  EXPECT_EQ(l.journal(),
            (std::vector<std::string>{
                "library_link_replaced_resolution|failed|failed|s1|nope|keep_target|部署记录不存在",
                "library_link_replaced_resolution|database_committed|completed|s1|d1|keep_both|"
                "NULL"}));
  // The success stores the same JSON that its returned answer serialises to; the failed row stores
  // NULL, which COALESCE turns into comparable text.
  EXPECT_EQ(db::testing::rows(l.w.db(),
                              "SELECT COALESCE(resolution_json, 'NULL') FROM library_operations "
                              "ORDER BY rowid"),
            (std::vector<std::string>{"NULL", records::to_json(*resolved)}));
}

TEST(LinkReplacedTest, FaultSweepOfTheRebuild) {
  for (const LinkReplacedAction action :
       {LinkReplacedAction::KeepBoth, LinkReplacedAction::UseLibrary}) {
    SCOPED_TRACE(records::enum_text(action));
    // The world is built inside the callback, so each run starts from untouched content, and its
    // setup does not pass through the faulty ops.
    testing::sweep_faults([action](FaultyFileOps& ops) {
      LinkWorld l(Occupant::RealDir, DeploymentMode::Symlink);
      const TreeSnapshot replaced = snapshot_tree(l.target);
      const TreeSnapshot before = l.w.disk();
      const auto rows = l.w.rows();
      auto resolved = resolve(l, action, "s1", "d1", ops);
      const auto kept = l.siblings(kPrefix);
      // An error that mentions 临时快照 means the rebuild stands and just the clean-up failed. Any
      // other error must have restored disk and rows completely.
      if (resolved || resolved.error().text.find("临时快照") != std::string::npos) {
        // Done, or done but for the deletion of the staged copy, which then still holds it.
        EXPECT_EQ(snapshot_tree(l.target), l.linked());
        EXPECT_EQ(l.w.row("d1")->deployed_hash, DeployWorld::hash_of(l.folder()));
        // A finished keep_both leaves one staged copy and a finished use_library none. With a
        // failed deletion under use_library, resolved is false, so one is expected again.
        const bool keeps = action == LinkReplacedAction::KeepBoth || !resolved;
        ASSERT_EQ(kept.size(), keeps ? 1u : 0u);
        if (keeps) EXPECT_EQ(snapshot_tree(l.w.skills / kept[0]), replaced);
        return;
      }
      EXPECT_EQ(l.w.disk(), before);
      EXPECT_EQ(l.w.rows(), rows);
    });
  }
}

}  // namespace
}  // namespace velmor::deploy
