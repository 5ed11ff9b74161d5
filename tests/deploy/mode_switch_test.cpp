// Switching a deployment between link and copy: what each occupant of the target meets in each
// direction, the same mode, overlapping folders, a link that cannot be made, a project row that
// refuses the link mode, a row that cannot be written, a backup that cannot be deleted, the
// journal, and fault sweeps in both directions.
#include "deploy/mode_switch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "db/db_test_support.h"
#include "deploy/link_world.h"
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

// One message for a link row whose target is a foreign link, a dangling link, a real folder or a
// real file; it sends the user to the link repair first.
constexpr std::string_view kLinkBroken =
    "软链目标已断裂或被替换，请先完成链接修复处置，再切换为复制";
// Given when the copy can be read but differs from the library. A copy that is gone or has become
// a file fails earlier, with the error from reading it.
constexpr std::string_view kCopyDiffers = "目标副本与库内容不一致，无法转为链接，请先对齐";
// Start of the name under which the old target is kept beside the new one during a switch.
constexpr const char* kPrefix = ".velmor-switch-";

// Calls the switch without the journal. The skill is fixed to s1, while the row and the file
// operations can be replaced by a test.
Result<void> switch_to(LinkWorld& l, DeploymentMode mode, const std::string& id = "d1",
                       platform::FileOps& ops = platform::system_file_ops()) {
  DeployEnv env = l.w.env(ops);
  return apply_mode_switch(env, "s1", id, mode);
}

// A copy deployment whose copy still equals the library folder.
struct CopyWorld : LinkWorld {
  // The base puts nothing at the target, so the recursive copy creates the folder itself and its
  // content matches the library file for file.
  CopyWorld() : LinkWorld(Occupant::Absent, DeploymentMode::Copy) {
    stdfs::copy(folder(), target, stdfs::copy_options::recursive);
  }
};

// The full state after a clean switch, in either direction. A failed ASSERT in here leaves this
// helper but not the calling test, which goes on with its next statement.
void expect_switched(LinkWorld& l, DeploymentMode mode) {
  const auto row = l.w.row("d1");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->mode, mode);
  EXPECT_EQ(row->deployed_hash, DeployWorld::hash_of(l.folder()));
  EXPECT_EQ(row->health_status, records::DeploymentHealth::Ok);
  EXPECT_FALSE(row->fallback_reason);
  EXPECT_FALSE(row->last_error);
  EXPECT_NE(row->last_checked_at, "2024-05-01T08:30:00+00:00");
  // A copy has to equal the library folder in content; a link has to be a link to it, so one form
  // cannot pass for the other.
  EXPECT_EQ(snapshot_tree(l.target),
            mode == DeploymentMode::Copy ? snapshot_tree(l.folder()) : l.linked());
  // The short prefix also covers the backup, which a clean switch must have deleted.
  EXPECT_TRUE(l.siblings(".velmor-").empty());
  EXPECT_TRUE(l.w.announced(l.target / "x"));
}

TEST(ModeSwitchTest, TheSameModeTouchesNothing) {
  for (const DeploymentMode mode : {DeploymentMode::Copy, DeploymentMode::Symlink}) {
    // A real folder at the target of a link row would be refused on a switch to copy. Success here
    // in both modes shows that an unchanged mode returns before the target is judged.
    LinkWorld l(Occupant::RealDir, mode);
    const TreeSnapshot before = l.w.disk();
    const auto rows = l.w.rows();
    ASSERT_TRUE(switch_to(l, mode));
    EXPECT_EQ(l.w.disk(), before);
    EXPECT_EQ(l.w.rows(), rows);
  }
}

// A missing target may be filled, as there is nothing to lose. In the four refused cases something
// else stands there that a new copy would displace, so neither disk nor rows may change.
TEST(ModeSwitchTest, ALinkBecomesACopyOnlyWhileItLeadsToTheLibraryOrIsGone) {
  struct Case {
    const char* name;
    Occupant occupant;
    bool switches;
  } const cases[] = {
      {"link to the library", Occupant::LinkToLibrary, true},
      {"gone", Occupant::Absent, true},
      {"link elsewhere", Occupant::ForeignLink, false},
      {"dangling link", Occupant::DanglingLink, false},
      {"replaced by a folder", Occupant::RealDir, false},
      {"replaced by a file", Occupant::RealFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkWorld l(c.occupant, DeploymentMode::Symlink);
    const TreeSnapshot before = l.w.disk();
    const auto rows = l.w.rows();
    auto switched = switch_to(l, DeploymentMode::Copy);
    if (c.switches) {
      ASSERT_TRUE(switched) << switched.error().text;
      expect_switched(l, DeploymentMode::Copy);
      continue;
    }
    ASSERT_FALSE(switched);
    EXPECT_EQ(switched.error().text, kLinkBroken);
    EXPECT_EQ(l.w.disk(), before);
    EXPECT_EQ(l.w.rows(), rows);
  }
}

TEST(ModeSwitchTest, ACopyBecomesALinkOnlyWhileItHoldsTheLibrarysContent) {
  {
    CopyWorld l;
    ASSERT_TRUE(switch_to(l, DeploymentMode::Symlink));
    expect_switched(l, DeploymentMode::Symlink);
  }
  struct Case {
    const char* name;
    // Preparation and expected text are functions because the paths in them exist only once the
    // case has its own world.
    std::function<void(LinkWorld&)> prepare;
    std::function<std::string(LinkWorld&)> want;
  } const cases[] = {
      {"edited in place",
       [](LinkWorld& l) { testing::write_file(l.target / "SKILL.md", "local edit"); },
       [](LinkWorld&) { return std::string(kCopyDiffers); }},
      {"gone", [](LinkWorld& l) { stdfs::remove_all(l.target); },
       [](LinkWorld& l) {
         // A missing copy is an error in this direction, whereas a missing link can be switched:
         // the copy has to be read to prove that it equals the library.
         return "无法读取技能目录 " + l.target.string() + ": No such file or directory";
       }},
      {"replaced by a file",
       [](LinkWorld& l) {
         stdfs::remove_all(l.target);
         testing::write_file(l.target, "file");
       },
       [](LinkWorld& l) { return "技能路径不是目录: " + l.target.string(); }},
      {"a link to a folder with the library's content",
       [](LinkWorld& l) {
         // The copy moves elsewhere and a link takes its place. Reading through that link would
         // give exactly the library's content, so the refusal must come from the target being a
         // link, not from a comparison.
         const stdfs::path moved = l.w.home.root() / "moved";
         stdfs::rename(l.target, moved);
         testing::make_link(moved, l.target);
       },
       [](LinkWorld&) { return std::string(testing::kForeignLinkRefused); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyWorld l;
    c.prepare(l);
    // Taken after the preparation, so the local edit or deletion itself belongs to the state that
    // the refusal has to preserve.
    const TreeSnapshot before = l.w.disk();
    const auto rows = l.w.rows();
    auto switched = switch_to(l, DeploymentMode::Symlink);
    ASSERT_FALSE(switched);
    EXPECT_EQ(switched.error().text, c.want(l));
    EXPECT_EQ(l.w.disk(), before);
    EXPECT_EQ(l.w.rows(), rows);
  }
}

TEST(ModeSwitchTest, TargetsOverlappingTheLibraryFolderAreRefusedBeforeAnythingMoves) {
  // A copy row at the library folder itself: linking it would replace the library folder.
  LinkWorld l(Occupant::Absent, DeploymentMode::Copy);
  // The row's target and the link's destination would be one path. The content trivially equals
  // the library's, so the comparison alone would let this switch through.
  l.w.add_row(l.w.agent_row("self", "s1", l.folder(), DeploymentMode::Copy, "agent:2"));
  // A link row inside the library folder: copying there would copy the folder into itself.
  testing::make_link(l.folder(), l.folder() / "inner");
  // This link does lead to the library folder, which normally allows a switch to copy; the overlap
  // has to be what stops it.
  l.w.add_row(
      l.w.agent_row("inner", "s1", l.folder() / "inner", DeploymentMode::Symlink, "agent:3"));
  const TreeSnapshot before = l.w.disk();
  const auto rows = l.w.rows();

  auto to_link = switch_to(l, DeploymentMode::Symlink, "self");
  ASSERT_FALSE(to_link);
  EXPECT_EQ(to_link.error().text, "源与目标为同一路径 " + l.folder().string() + "，拒绝操作");
  auto to_copy = switch_to(l, DeploymentMode::Copy, "inner");
  ASSERT_FALSE(to_copy);
  EXPECT_TRUE(to_copy.error().text.starts_with("目标 ")) << to_copy.error().text;
  EXPECT_EQ(l.w.disk(), before);
  EXPECT_EQ(l.w.rows(), rows);
}

TEST(ModeSwitchTest, ALinkThatCannotBeMadePutsTheCopyBack) {
  CopyWorld l;
  // The message names the symlink failure and then the junction failure. The test matches up to
  // the start of the second reason and leaves its wording open.
  l.w.links.symlink_error = EPERM;
  const TreeSnapshot before = l.w.disk();
  const auto rows = l.w.rows();
  auto switched = switch_to(l, DeploymentMode::Symlink);
  ASSERT_FALSE(switched);
  EXPECT_TRUE(switched.error().text.starts_with(std::string("无法创建链接部署（软链失败：") +
                                                std::strerror(EPERM) + "；junction 失败："))
      << switched.error().text;
  EXPECT_EQ(l.w.disk(), before);
  EXPECT_EQ(l.w.rows(), rows);
}

TEST(ModeSwitchTest, AProjectCopyCannotBecomeALinkAndStaysAsItWas) {
  CopyWorld l;
  // Turns d1 into a project row, using the projects folder as both root and id. The table's own
  // CHECK then rejects the link mode, and that failure has to bring the copy back just like a
  // failed link does.
  ASSERT_TRUE(
      l.w.db().execute("UPDATE skill_deployments SET scope = 'project', agent_instance_id = NULL, "
                       "tool_type = NULL, project_root = ?1, project_id = ?1",
                       l.w.projects.string()));
  const TreeSnapshot before = l.w.disk();
  const auto rows = l.w.rows();
  auto switched = switch_to(l, DeploymentMode::Symlink);
  ASSERT_FALSE(switched);
  // SQLite appends the failing constraint to this text, so only the beginning is compared.
  EXPECT_TRUE(switched.error().text.starts_with("CHECK constraint failed"))
      << switched.error().text;
  EXPECT_EQ(l.w.disk(), before);
  EXPECT_EQ(l.w.rows(), rows);
}

TEST(ModeSwitchTest, ARowThatCannotBeWrittenTakesTheNewCopyAwayAndPutsTheLinkBack) {
  LinkWorld l(Occupant::LinkToLibrary, DeploymentMode::Symlink);
  // The injected failure hits the row update. The new copy may not stay behind without a row that
  // describes it, so the old link has to stand at the target again.
  l.w.fail_statements("UPDATE ON skill_deployments");
  const TreeSnapshot before = l.w.disk();
  auto switched = switch_to(l, DeploymentMode::Copy);
  ASSERT_FALSE(switched);
  EXPECT_EQ(switched.error().text, "injected failure");
  EXPECT_EQ(l.w.disk(), before);
}

TEST(ModeSwitchTest, ABackupThatCannotBeDeletedIsAnErrorAfterTheSwitch) {
  CopyWorld l;
  FaultyFileOps ops;
  // Only names with the backup prefix resist removal. The switch itself completes, and the caller
  // gets an error although row and target already have the new mode.
  testing::fail_removals_of(ops, kPrefix);
  // Once the switch is done the target is a link, so the backup can be checked only against this
  // earlier snapshot.
  const TreeSnapshot copy = snapshot_tree(l.target);
  auto switched = switch_to(l, DeploymentMode::Symlink, "d1", ops);
  ASSERT_FALSE(switched);
  EXPECT_TRUE(switched.error().text.starts_with("无法清理临时快照 ")) << switched.error().text;
  EXPECT_EQ(l.w.row("d1")->mode, DeploymentMode::Symlink);
  EXPECT_EQ(snapshot_tree(l.target), l.linked());
  const auto kept = l.siblings(kPrefix);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(snapshot_tree(l.w.skills / kept[0]), copy);
}

TEST(ModeSwitchTest, TheJournalRecordsTheRequestedMode) {
  CopyWorld l;
  DeployEnv env = l.w.env();
  // A switch to the mode the row already has touches no files but is still journaled as completed,
  // so four calls leave three rows. The missing one is the unknown skill, refused by the journal's
  // foreign key.
  ASSERT_TRUE(apply_mode_switch_journaled(env, "s1", "d1", DeploymentMode::Copy));
  ASSERT_FALSE(apply_mode_switch_journaled(env, "s1", "nope", DeploymentMode::Symlink));
  ASSERT_TRUE(apply_mode_switch_journaled(env, "s1", "d1", DeploymentMode::Symlink));
  auto unknown = apply_mode_switch_journaled(env, "nope", "d1", DeploymentMode::Copy);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text, "FOREIGN KEY constraint failed");
  // The source path column carries the deployment id and the target path column the requested
  // mode, also for the call that failed.
  EXPECT_EQ(l.journal(),
            (std::vector<std::string>{
                "library_mode_switch|database_committed|completed|s1|d1|copy|NULL",
                "library_mode_switch|failed|failed|s1|nope|symlink|部署记录不存在",
                "library_mode_switch|database_committed|completed|s1|d1|symlink|NULL"}));
}

TEST(ModeSwitchTest, FaultSweepInBothDirections) {
  for (const DeploymentMode mode : {DeploymentMode::Copy, DeploymentMode::Symlink}) {
    SCOPED_TRACE(records::enum_text(mode));
    testing::sweep_faults([mode](FaultyFileOps& ops) {
      // The two directions need different starting worlds, so the choice is made at run time and
      // the world is built in place. CopyWorld's step is repeated below, as an optional of the
      // base type cannot hold the derived one.
      std::optional<LinkWorld> made;
      if (mode == DeploymentMode::Copy) {
        made.emplace(Occupant::LinkToLibrary, DeploymentMode::Symlink);
      } else {
        made.emplace(Occupant::Absent, DeploymentMode::Copy);
        stdfs::copy(made->folder(), made->target, stdfs::copy_options::recursive);
      }
      LinkWorld& l = *made;
      const TreeSnapshot old_target = snapshot_tree(l.target);
      const TreeSnapshot before = l.w.disk();
      const auto rows = l.w.rows();
      auto switched = switch_to(l, mode, "d1", ops);
      // Success and a failed clean-up both count as switched. Any other error has to leave disk
      // and rows as they were.
      if (switched || switched.error().text.find("临时快照") != std::string::npos) {
        EXPECT_EQ(l.w.row("d1")->mode, mode);
        EXPECT_EQ(snapshot_tree(l.target),
                  mode == DeploymentMode::Copy ? snapshot_tree(l.folder()) : l.linked());
        const auto kept = l.siblings(kPrefix);
        // Unlike keep_both, a successful switch keeps no backup: zero on success, one if its
        // deletion failed, and that one must still hold the old link or copy.
        ASSERT_EQ(kept.size(), switched ? 0u : 1u);
        if (!kept.empty()) EXPECT_EQ(snapshot_tree(l.w.skills / kept[0]), old_target);
        return;
      }
      EXPECT_EQ(l.w.disk(), before);
      EXPECT_EQ(l.w.rows(), rows);
    });
  }
}

}  // namespace
}  // namespace velmor::deploy
