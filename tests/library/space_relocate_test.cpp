// Moving library skills into space folders: where the folder goes, which deployments follow it,
// what the rows and the audit trail say, the refusals that change nothing, and a failure at any
// file operation or row write putting everything back.
#include "library/space_relocate.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "library/pending_work_recovery.h"
#include "library/space_world.h"
#include "records/json.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/scripted_link_ops.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::link_target;
using testing::SpaceWorld;
using velmor::testing::FaultyFileOps;
using velmor::testing::make_link;
using velmor::testing::names_with_prefix;
using velmor::testing::ScriptedLinkOps;
using velmor::testing::snapshot_tree;
using velmor::testing::TreeSnapshot;
using velmor::testing::write_file;

// Runs the operation against the given world. The file and link operations default to the real
// system ones, so a test passes its own only when it wants a failure.
Result<records::SpaceRelocateResult> relocate(
    SpaceWorld& w, std::string_view id, std::string_view workspace,
    platform::FileOps& ops = platform::system_file_ops(),
    platform::LinkOps& links = platform::system_link_ops()) {
  return relocate_entity_to_space(w.env(ops, links), id, workspace);
}

// A flat skill deployed four ways: a link, a copy, a link deleted outside, and a link replaced
// by a real folder outside.
struct DeployedWorld : SpaceWorld {
  // Each deployment is first made properly, row and link together, and only then disturbed on
  // disk. The rows of gone and replaced therefore still claim a symlink, which is what a change
  // outside the program leaves behind.
  DeployedWorld() {
    id = add_skill("demo", testing::kSkillMd, {{"scripts/run.sh", "echo run"}});
    link = link_deployment(id, claude_skills() / "demo");
    copy = copy_deployment(id, codex_skills() / "demo");
    gone = link_deployment(id, home() / "gone-agent" / "demo");
    stdfs::remove(home() / "gone-agent" / "demo");
    replaced = link_deployment(id, home() / "other-agent" / "demo");
    stdfs::remove(home() / "other-agent" / "demo");
    write_file(home() / "other-agent" / "demo" / "SKILL.md", "the user's own");
    // Taken before any move, this is the reference for checking that the folder arrives with the
    // same content.
    folder = snapshot_tree(root() / "demo");
  }
  std::string id, link, copy, gone, replaced;
  TreeSnapshot folder;
};

TEST(SpaceRelocateTest, MovesTheFolderAndRepointsOnlyTheLinksThatStillStand) {
  DeployedWorld w;
  const TreeSnapshot copy_before = snapshot_tree(w.codex_skills() / "demo");
  const TreeSnapshot replaced_before = snapshot_tree(w.home() / "other-agent" / "demo");

  auto moved = relocate(w, w.id, "ws1");
  ASSERT_TRUE(moved) << moved.error().text;
  // Reported paths are built on the resolved root, so the expectation uses real_root() and not
  // root(). The two can differ when a parent of the temporary folder is itself a link.
  const stdfs::path place = w.real_root() / ".spaces" / "ws1" / "demo";
  // ordered_json keeps insertion order and the comparison is between texts, so this fixes the
  // order of the fields as well as their values. relinked is 1 out of four deployments: the copy,
  // the missing link and the real folder are not counted.
  EXPECT_EQ(records::to_json(*moved), nlohmann::ordered_json({{"librarySkillId", w.id},
                                                              {"slug", "demo"},
                                                              {"relPath", ".spaces/ws1/demo"},
                                                              {"libraryPath", place.string()},
                                                              {"relinked", 1},
                                                              {"alreadyInPlace", false}})
                                          .dump());
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(w.root() / "demo")));
  EXPECT_EQ(snapshot_tree(place), w.folder);
  EXPECT_EQ(link_target(w.claude_skills() / "demo"), place.string());
  EXPECT_EQ(snapshot_tree(w.codex_skills() / "demo"), copy_before);
  // The missing link must not be created again: its absence is the user's change and the move
  // respects it.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(w.home() / "gone-agent" / "demo")));
  EXPECT_EQ(snapshot_tree(w.home() / "other-agent" / "demo"), replaced_before);
  // No entry with this prefix may remain beside the link once it has been replaced.
  EXPECT_TRUE(names_with_prefix(w.claude_skills(), ".velmor-").empty());

  EXPECT_EQ(w.skill_column(".spaces/ws1/demo", "id"), w.id);
  for (const auto& deployment : {w.link, w.copy, w.gone, w.replaced}) {
    SCOPED_TRACE(deployment);
    const std::string mode = deployment == w.copy ? "copy" : "symlink";
    // The rows of the missing and the replaced link also stay "symlink|NULL|ok": the relocation
    // skips these targets without marking them unhealthy or changing their mode.
    EXPECT_EQ(w.deployment_state(deployment), mode + "|NULL|ok");
  }
  EXPECT_EQ(
      w.audit_rows(),
      std::vector<std::string>{"library_relocate_entity|" + w.id +
                               R"(|success|{"from":"demo","relinked":1,"to":".spaces/ws1/demo"})"});
}

TEST(SpaceRelocateTest, WhereTheSkillStartsDecidesWhatHappens) {
  struct Case {
    const char* name;
    const char* rel_path;
    bool folder;
    bool want_in_place;
    const char* want_from;  // audit "from", or "" for no audit row
  } cases[] = {
      {"flat", "demo", true, false, "demo"},
      {"in another space", ".spaces/ws0/demo", true, false, ".spaces/ws0/demo"},
      {"in a plain subfolder", "group/demo", true, false, "group/demo"},
      {"already in the space", ".spaces/ws1/demo", true, true, ""},
      {"already in the space, folder deleted outside", ".spaces/ws1/demo", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceWorld w;
    const std::string id = w.add_skill(c.rel_path);
    // The row stays while the folder goes, so the last case has a skill that is recorded in the
    // right space but has nothing on disk.
    if (!c.folder) stdfs::remove_all(w.root() / c.rel_path);
    // Taken after the folder may have been removed, so the in-place cases compare against the
    // state the operation really started from.
    const TreeSnapshot before = w.home_snapshot();

    auto moved = relocate(w, id, "ws1");
    ASSERT_TRUE(moved) << moved.error().text;
    EXPECT_EQ(moved->already_in_place, c.want_in_place);
    EXPECT_EQ(moved->relinked, 0u);
    // Only the last segment of the old path survives the move: "group/demo" and ".spaces/ws0/demo"
    // both end at ".spaces/ws1/demo".
    EXPECT_EQ(moved->place.rel_path, ".spaces/ws1/demo");
    EXPECT_EQ(moved->place.library_path, (w.real_root() / ".spaces/ws1/demo").string());
    EXPECT_EQ(w.skill_column(".spaces/ws1/demo", "id"), id);
    // A skill whose row already names the target is a success that does nothing. This holds even
    // with its folder deleted, where a skill starting elsewhere is refused, and it writes no audit
    // row.
    if (c.want_in_place) {
      EXPECT_EQ(w.home_snapshot(), before);
      EXPECT_TRUE(w.audit_rows().empty());
      continue;
    }
    EXPECT_FALSE(stdfs::exists(w.root() / c.rel_path));
    EXPECT_TRUE(stdfs::is_regular_file(w.root() / ".spaces/ws1/demo/SKILL.md"));
    EXPECT_EQ(w.audit_rows(),
              std::vector<std::string>{"library_relocate_entity|" + id + R"(|success|{"from":")" +
                                       c.want_from + R"(","relinked":0,"to":".spaces/ws1/demo"})"});
  }
}

TEST(SpaceRelocateTest, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    const char* workspace;
    // Runs once the skill and its link exist, to spoil the target or the source. It is null where
    // the workspace id alone causes the refusal; lambdas without captures convert to this plain
    // function pointer.
    void (*arrange)(SpaceWorld&);
    const char* want;  // "{root}" stands for the resolved library root
  } cases[] = {
      {"workspace id with a slash", "a/b", nullptr, "非法 workspace_id: a/b"},
      {"workspace id climbing up", "ws/..", nullptr, "非法 workspace_id: ws/.."},
      {"workspace id ..", "..", nullptr, "非法 workspace_id: .."},
      {"hidden workspace id", ".ws", nullptr, "非法 workspace_id: .ws"},
      {"empty workspace id", "", nullptr, "非法 workspace_id: "},
      {"workspace id with a colon", "c:ws", nullptr, "非法 workspace_id: c:ws"},
      {"workspace id with a backslash", "a\\b", nullptr, "非法 workspace_id: a\\b"},
      {"target holds a folder", "ws1",
       [](SpaceWorld& w) { write_file(w.root() / ".spaces/ws1/demo/SKILL.md", "other"); },
       "目标空间已有同名实体: {root}/.spaces/ws1/demo"},
      {"target holds a file", "ws1",
       [](SpaceWorld& w) { write_file(w.root() / ".spaces/ws1/demo", "a file"); },
       "目标空间已有同名实体: {root}/.spaces/ws1/demo"},
      {"target holds a dangling link", "ws1",
       [](SpaceWorld& w) { make_link(w.home() / "nowhere", w.root() / ".spaces/ws1/demo"); },
       "目标空间已有同名实体: {root}/.spaces/ws1/demo"},
      {"folder deleted outside", "ws1", [](SpaceWorld& w) { stdfs::remove_all(w.root() / "demo"); },
       "源实体不存在（可能已被外部删除，交由级联清理处理）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceWorld w;
    const std::string id = w.add_skill("demo");
    // A standing link gives the refusal something to damage: if the operation touched links before
    // checking, the snapshot would differ.
    w.link_deployment(id, w.claude_skills() / "demo");
    if (c.arrange) c.arrange(w);
    // Both records are taken after arrange, so the obstacle it planted is part of the state that
    // must survive.
    const TreeSnapshot before = w.home_snapshot();
    const auto rows_before = w.all_rows();

    auto moved = relocate(w, id, c.workspace);
    ASSERT_FALSE(moved);
    // The expected text is expanded for each world because every world has its own root. Texts
    // without the placeholder pass through unchanged.
    EXPECT_EQ(moved.error().text, w.rooted(c.want));
    EXPECT_EQ(w.home_snapshot(), before);
    EXPECT_EQ(w.all_rows(), rows_before);
  }
}

TEST(SpaceRelocateTest, AnUnknownSkillIsNamedAsSuch) {
  SpaceWorld w;
  auto moved = relocate(w, "no-such-id", "ws1");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().text, "待迁移的库实体不存在");
}

TEST(SpaceRelocateTest, ALinkThatFallsBackToACopyIsRecordedAsACopy) {
  SpaceWorld w;
  const std::string id = w.add_skill("demo");
  const std::string link = w.link_deployment(id, w.claude_skills() / "demo");
  ScriptedLinkOps links;
  // Every symlink asked of these link operations fails with EPERM. The deployment above was made
  // without them, so it starts as a real link and becomes a copy only during the move.
  links.symlink_error = EPERM;

  auto moved = relocate(w, id, "ws1", platform::system_file_ops(), links);
  ASSERT_TRUE(moved) << moved.error().text;
  // A target that ends as a copy still counts as relinked, since it was brought along to the new
  // place.
  EXPECT_EQ(moved->relinked, 1u);
  EXPECT_EQ(snapshot_tree(w.claude_skills() / "demo"),
            snapshot_tree(w.root() / ".spaces/ws1/demo"));
  const std::string state = w.deployment_state(link);
  // The row must admit the change of mode and give a reason. Only the prefix of the reason is
  // fixed here; the rest may be any text.
  EXPECT_TRUE(state.starts_with("copy|symlink_failed: ")) << state;
  EXPECT_TRUE(state.ends_with("|ok")) << state;
}

// A row that cannot be written puts the folder and every link back.
TEST(SpaceRelocateTest, ARowWriteFailurePutsEverythingBack) {
  struct Case {
    const char* name;
    const char* table;
    // Makes links fall back to copies. The deployment row must then change from symlink to copy,
    // which gives the trigger on skill_deployments an UPDATE to refuse.
    bool copy_fallback;
  } cases[] = {
      {"the skill's rel path", "library_skills", false},
      {"a link deployment that became a copy", "skill_deployments", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceWorld w;
    const std::string id = w.add_skill("demo");
    w.link_deployment(id, w.claude_skills() / "demo");
    // The trigger blocks updates only and is set after the rows were inserted, so the first write
    // it can stop is one made by the relocation.
    w.refuse("UPDATE", c.table);
    const TreeSnapshot before = w.home_snapshot();
    // all_rows() includes the audit events, so the later comparison also proves that a failed move
    // leaves no audit row behind.
    const auto rows_before = w.all_rows();
    ScriptedLinkOps links;
    if (c.copy_fallback) links.symlink_error = EPERM;

    auto moved = relocate(w, id, "ws1", platform::system_file_ops(), links);
    ASSERT_FALSE(moved);
    // The tail "refused by test" is the message raised by the trigger, so the database's own
    // reason must reach the caller. The text before it tells that the old folder was restored.
    EXPECT_EQ(moved.error().text, "迁移 demo 改写落位失败，已恢复原目录: refused by test");
    EXPECT_EQ(w.home_snapshot(), before);
    EXPECT_EQ(w.all_rows(), rows_before);
  }
}

// When the folder cannot be moved back after a failed row write, its record stays and the next
// start moves it back: the skill is never left where its row does not lead.
TEST(SpaceRelocateTest, AFolderThatCannotBeMovedBackIsPutBackByTheNextStart) {
  SpaceWorld w;
  const std::string id = w.add_skill("demo");
  w.link_deployment(id, w.claude_skills() / "demo");
  w.refuse("UPDATE", "library_skills");
  const TreeSnapshot before = w.home_snapshot();
  const stdfs::path place = w.real_root() / ".spaces" / "ws1" / "demo";
  FaultyFileOps ops;
  // Two failures are combined: the trigger refuses the row, and this rule then refuses the rename
  // of the folder away from its new place. The move out must not be hit, or there would be nothing
  // to bring back.
  ops.fail_when([&](const velmor::testing::FileCall& call) -> std::optional<int> {
    if (call.op.starts_with("rename") && call.path == place) return EACCES;
    return std::nullopt;
  });

  ASSERT_FALSE(relocate(w, id, "ws1", ops));
  ASSERT_TRUE(ops.fired());
  // This is the halfway state under test: the folder sits in the space while the skill's row still
  // says "demo".
  ASSERT_TRUE(stdfs::exists(place));
  // Stands in for the next start. It uses the system file operations, so the rename is no longer
  // refused, but the trigger is still set: recovery has to put the folder back without updating
  // the skill's row.
  const auto counts = recover_pending_work(w.db(), w.real_root());
  EXPECT_EQ(counts.rolled_back, 1u);
  // The whole home is compared, so the agent's link must be back as well as the folder, with no
  // leftover files.
  EXPECT_EQ(w.home_snapshot(), before);
}

TEST(SpaceRelocateTest, ALinkThatCannotBeReplacedPutsTheOnesBeforeItBack) {
  SpaceWorld w;
  const std::string id = w.add_skill("demo");
  std::vector<stdfs::path> targets;
  // Four links allow a failure in the middle, with links on both sides of it that must all end up
  // pointing at the old folder.
  for (const char* agent : {"a1", "a2", "a3", "a4"}) {
    targets.push_back(w.home() / agent / "skills" / "demo");
    w.link_deployment(id, targets.back());
  }
  const TreeSnapshot before = w.home_snapshot();
  const auto rows_before = w.all_rows();
  FaultyFileOps ops;
  ops.fail_when([&](const velmor::testing::FileCall& call) -> std::optional<int> {
    // Matching one exact target lets the folder move and the other links go through, so the
    // failure arrives when there is already work to undo.
    if (call.op.starts_with("rename") && call.path == targets[2]) return EACCES;
    return std::nullopt;
  });

  auto moved = relocate(w, id, "ws1", ops);
  ASSERT_FALSE(moved);
  // This wording differs from the one for a failed row write, so the two stages can be told apart.
  // The system's reason follows the colon and is left open.
  EXPECT_TRUE(moved.error().text.starts_with("迁移 demo 失败: ")) << moved.error().text;
  EXPECT_TRUE(ops.fired());
  EXPECT_EQ(w.home_snapshot(), before);
  EXPECT_EQ(w.all_rows(), rows_before);
}

// Whichever file operation fails, the relocation either completes or leaves the folders, the
// links and the rows exactly as they were.
TEST(SpaceRelocateFaultTest, AFailureAtAnyCallLeavesEverythingAsItWas) {
  velmor::testing::sweep_faults([](FaultyFileOps& ops) {
    // A new world for each run, because a run that completes has already moved the skill and would
    // leave the next one nothing to do.
    DeployedWorld w;
    const TreeSnapshot before = w.home_snapshot();
    const auto rows_before = w.all_rows();
    const TreeSnapshot copy_before = snapshot_tree(w.codex_skills() / "demo");

    auto moved = relocate(w, w.id, "ws1", ops);
    // A failing call may be survivable, so both outcomes are accepted, but never a mixture. After
    // an error everything must match the state before; otherwise the checks below demand the full
    // result of an undisturbed move.
    if (!moved) {
      EXPECT_EQ(w.home_snapshot(), before);
      EXPECT_EQ(w.all_rows(), rows_before);
      // Leaves only this run of the lambda; the sweep itself is not ended.
      return;
    }
    const stdfs::path place = w.real_root() / ".spaces/ws1/demo";
    EXPECT_EQ(moved->relinked, 1u);
    EXPECT_EQ(snapshot_tree(place), w.folder);
    EXPECT_FALSE(stdfs::exists(w.root() / "demo"));
    EXPECT_EQ(link_target(w.claude_skills() / "demo"), place.string());
    EXPECT_EQ(snapshot_tree(w.codex_skills() / "demo"), copy_before);
    EXPECT_EQ(w.skill_column(".spaces/ws1/demo", "id"), w.id);
    EXPECT_EQ(w.audit_rows().size(), 1u);
  });
}

}  // namespace
}  // namespace velmor::library
