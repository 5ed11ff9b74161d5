// Migrating flat library skills into space folders: which skills move, stay flat or are not
// looked at, the link-backs removed under the root, the report, its summary text and the one
// audit row.
#include "library/space_entity_migration.h"

#include <gtest/gtest.h>

#include "library/space_world.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::link_target;
using testing::SpaceTest;
using velmor::testing::make_link;
using velmor::testing::snapshot_tree;
using velmor::testing::TreeSnapshot;
using velmor::testing::write_file;

// These tests run migrate_entities_to_spaces for the owner me and check where each skill ends up,
// in its row and on disk. A flat skill moves when its attributions include me and name a single
// workspace; one spread over several workspaces is reported as degraded, and one without an
// attribution of mine is counted as kept flat. Links directly under the root that lead into the
// spaces are removed in the same run. The report feeds the summary text and the run's audit row,
// which is written only when the run changed something.
class SpaceEntityMigrationTest : public SpaceTest {
 protected:
  Result<SpaceMigrationReport> migrate() { return migrate_entities_to_spaces(env(), "me"); }
  // The rel path the skill `id` now has.
  std::string place_of(const std::string& id) { return rel_path_of(id); }
};

TEST_F(SpaceEntityMigrationTest, EachSkillIsMovedKeptFlatOrLeftAlone) {
  struct Case {
    const char* name;
    const char* rel_path;
    std::vector<std::pair<const char*, const char*>> attributions;  // owner, workspace
    const char* want_rel_path;
  } cases[] = {
      {"flat, mine in one workspace", "mine", {{"me", "ws1"}}, ".spaces/ws1/mine"},
      {"flat, mine and another's in the same workspace",
       "shared",
       {{"me", "ws1"}, {"you", "ws1"}},
       ".spaces/ws1/shared"},
      {"flat, mine and another's in two workspaces",
       "split",
       {{"me", "ws1"}, {"you", "ws2"}},
       "split"},
      {"flat, another's only", "theirs", {{"you", "ws1"}}, "theirs"},
      {"flat, no attribution", "local", {}, "local"},
      {"already in a space", ".spaces/ws3/placed", {{"me", "ws1"}}, ".spaces/ws3/placed"},
      {"in a subfolder", "group/nested", {{"me", "ws1"}}, "group/nested"},
      {"hidden at the root", ".hidden", {{"me", "ws1"}}, ".hidden"},
  };
  // Ids are collected in the order of the cases, because the checks after the single run pair them
  // up by index.
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    ids.push_back(add_skill(c.rel_path));
    for (const auto& [owner, workspace] : c.attributions) attribute(ids.back(), owner, workspace);
  }

  auto report = migrate();
  ASSERT_TRUE(report) << report.error().text;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(place_of(ids[i]), cases[i].want_rel_path);
    EXPECT_TRUE(stdfs::is_regular_file(root() / cases[i].want_rel_path / "SKILL.md"));
  }
  // mine and shared move; theirs and local are kept flat; split is the one degraded entry. The
  // skills already in a space, in a subfolder or hidden at the root enter none of the counts.
  EXPECT_EQ(report->moved, 2u);
  EXPECT_EQ(report->kept_flat, 2u);
  EXPECT_EQ(report->relinked, 0u);
  EXPECT_EQ(report->link_backs_removed, 0u);
  EXPECT_EQ(report->degraded,
            std::vector<std::string>{"split：归属跨多个空间（共 2 条指针），保持平铺待手动收敛"});
  EXPECT_EQ(space_migration_summary(*report), "moved=2 relinked=0 kept_flat=2 degraded=1");
}

TEST_F(SpaceEntityMigrationTest, LinkDeploymentsFollowAndTheRunIsAuditedOnce) {
  const std::string id = add_skill("demo");
  attribute(id, "me", "ws1");
  link_deployment(id, claude_skills() / "demo");
  const std::string copy = copy_deployment(id, codex_skills() / "demo");
  const TreeSnapshot copy_before = snapshot_tree(codex_skills() / "demo");
  const std::string blocked = add_skill("blocked");
  attribute(blocked, "me", "ws1");
  // Occupies the target place without a row, so the check for a free place has to look at the
  // disk. The blocked skill stays flat and is reported, and the run still succeeds.
  write_file(root() / ".spaces/ws1/blocked/SKILL.md", "someone else's");
  add_skill("local");

  auto report = migrate();
  ASSERT_TRUE(report) << report.error().text;
  EXPECT_EQ(link_target(claude_skills() / "demo"), (real_root() / ".spaces/ws1/demo").string());
  // A copy deployment does not depend on the library folder, so the move leaves its files and its
  // state alone; only the link is counted as relinked.
  EXPECT_EQ(snapshot_tree(codex_skills() / "demo"), copy_before);
  EXPECT_EQ(deployment_state(copy), "copy|NULL|ok");
  EXPECT_EQ(place_of(blocked), "blocked");
  const std::string degraded =
      "blocked：目标空间已有同名实体: " + (real_root() / ".spaces/ws1/blocked").string();
  EXPECT_EQ(report->degraded, std::vector<std::string>{degraded});
  EXPECT_EQ(space_migration_summary(*report), "moved=1 relinked=1 kept_flat=1 degraded=1");

  // The move writes its own row first and the run adds one row at the end; the blocked skill adds
  // none.
  const auto audit = audit_rows();
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_TRUE(audit[0].starts_with("library_relocate_entity|" + id + "|")) << audit[0];
  EXPECT_EQ(audit[1], R"(library_space_migration|NULL|success|{"degraded":[")" + degraded +
                          R"("],"keptFlat":1,"linkBacksRemoved":0,"moved":1,"relinked":1})");
}

TEST_F(SpaceEntityMigrationTest, RemovesOnlyLinksUnderTheRootThatLeadIntoTheSpaces) {
  write_file(root() / ".spaces/ws9/x/SKILL.md", "x");
  write_file(root() / ".spaces2/y/SKILL.md", "y");
  write_file(home() / "elsewhere/z/SKILL.md", "z");
  make_link(root() / ".spaces/ws9/x", root() / "absolute-back");
  // A relative target has to be read from the folder that holds the link, here the root.
  make_link(".spaces/ws9/x", root() / "relative-back");
  // A comparison of plain text prefixes would take .spaces2 for .spaces; this link must stay.
  make_link(root() / ".spaces2/y", root() / "near-miss");
  make_link(home() / "elsewhere/z", root() / "outside");
  // Points into the spaces, but its target does not exist, so it is kept.
  make_link(root() / ".spaces/ws9/missing", root() / "dangling");
  // Only entries directly under the root are considered, so a link inside group stays.
  make_link(root() / ".spaces/ws9/x", root() / "group" / "nested-back");
  add_skill("plain");

  auto report = migrate();
  ASSERT_TRUE(report) << report.error().text;
  EXPECT_EQ(report->link_backs_removed, 2u);
  for (const char* gone : {"absolute-back", "relative-back"}) {
    SCOPED_TRACE(gone);
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(root() / gone)));
  }
  for (const char* kept : {"near-miss", "outside", "dangling", "group/nested-back"}) {
    SCOPED_TRACE(kept);
    EXPECT_TRUE(stdfs::is_symlink(root() / kept));
  }
  EXPECT_TRUE(stdfs::is_regular_file(root() / ".spaces/ws9/x/SKILL.md"));
  EXPECT_TRUE(stdfs::is_directory(root() / "plain"));
  EXPECT_EQ(space_migration_summary(*report), "moved=0 relinked=0 kept_flat=1 degraded=0");
  // Removing links is enough for an audit row, even with no skill moved. The summary text above
  // does not show that count.
  const auto audit = audit_rows();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0], R"(library_space_migration|NULL|success|{"degraded":[],"keptFlat":1,)"
                      R"("linkBacksRemoved":2,"moved":0,"relinked":0})");
}

TEST_F(SpaceEntityMigrationTest, ARunThatMovesNothingWritesNoAuditRow) {
  const std::string split = add_skill("split");
  attribute(split, "me", "ws1");
  attribute(split, "you", "ws2");
  add_skill("local");
  const std::string placed = add_skill(".spaces/ws1/placed");
  attribute(placed, "me", "ws1");
  const TreeSnapshot before = home_snapshot();

  auto report = migrate();
  ASSERT_TRUE(report) << report.error().text;
  EXPECT_EQ(space_migration_summary(*report), "moved=0 relinked=0 kept_flat=1 degraded=1");
  EXPECT_EQ(home_snapshot(), before);
  EXPECT_TRUE(audit_rows().empty());
}

TEST_F(SpaceEntityMigrationTest, AnUnusableRootGivesAnEmptyReport) {
  const std::string id = add_skill("mine");
  attribute(id, "me", "ws1");
  // With the root gone the run still succeeds, with zero counts, and does not touch the row, which
  // goes on naming mine as its place.
  stdfs::remove_all(root());

  auto report = migrate();
  ASSERT_TRUE(report) << report.error().text;
  EXPECT_EQ(space_migration_summary(*report), "moved=0 relinked=0 kept_flat=0 degraded=0");
  EXPECT_EQ(report->link_backs_removed, 0u);
  EXPECT_EQ(place_of(id), "mine");
  EXPECT_TRUE(audit_rows().empty());
}

}  // namespace
}  // namespace velmor::library
