// Publishing snapshots of library skills into space folders: the copy and its row, the reuse of
// an identical copy, the next free slug after a change, and the failures that leave nothing.
#include "library/snapshot_publish.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "library/space_world.h"
#include "records/json.h"
#include "records/manifest.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::is_rfc3339_utc;
using testing::SpaceTest;
using velmor::testing::FaultyFileOps;
using velmor::testing::snapshot_tree;
using velmor::testing::TreeSnapshot;
using velmor::testing::write_file;

// These tests publish a library skill through publish_snapshot_to_space and compare the result,
// the rows, the audit and the files with what was there before. A publish answers with an
// identical copy if the target space has one; otherwise it copies the source folder under a free
// slug and stores a new skill row. The fixture gives each of its tests one world, while the
// refusal and fault tests build a fresh SpaceWorld for each run, because each must start from an
// unused library.
class SnapshotPublishTest : public SpaceTest {
 protected:
  Result<records::SnapshotPublishResult> publish(std::string_view id, std::string_view workspace) {
    return publish_snapshot_to_space(env(), id, workspace);
  }
  std::string sql(const std::string& query) { return db::testing::scalar(db(), query); }
};

TEST_F(SnapshotPublishTest, CopiesTheSourceAsANewSkillWithItsDisplayValues) {
  const std::string id =
      add_skill("demo", "---\nname: Old\nversion: 1.0.0\n---\nbody\n", {{"bin/tool", "run"}});
  // The overrides differ from SKILL.md, which says Old and 1.0.0, so the checks below can tell
  // whether the new row took the displayed values or the file's.
  ASSERT_TRUE(db().execute(
      "UPDATE library_skills SET display_name = 'New', display_version = '2.0.0', icon = 'rocket', "
      "icon_blob_ref = 'blob:1', icon_source = 'custom' WHERE id = ?1",
      id));
  ASSERT_TRUE(
      db().execute("INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES "
                   "(?1, 'ai-agent', 1), (?1, 'agent-framework', 2)",
                   id));
  // Gives the source a deployment; the count of 0 for the new skill below then shows that
  // deployments are not copied along, unlike the tags.
  link_deployment(id, claude_skills() / "demo");
  attribute(id, "me", "personal");
  const auto source_rows = all_rows();

  auto published = publish(id, "team-1");
  ASSERT_TRUE(published) << published.error().text;
  const stdfs::path place = real_root() / ".spaces/team-1/demo";
  EXPECT_FALSE(published->reused);
  EXPECT_EQ(published->slug, "demo");
  EXPECT_EQ(published->rel_path, ".spaces/team-1/demo");
  EXPECT_EQ(published->library_path, place.string());
  EXPECT_EQ(published->content_hash, skill_column("demo", "content_hash"));
  EXPECT_EQ(snapshot_tree(place), snapshot_tree(root() / "demo"));

  const std::string new_id = published->library_skill_id;
  EXPECT_NE(new_id, id);
  const auto column = [&](const char* name) { return skill_column(".spaces/team-1/demo", name); };
  EXPECT_EQ(column("id"), new_id);
  EXPECT_EQ(column("title") + "|" + column("display_name"), "New|New");
  EXPECT_EQ(column("version") + "|" + column("display_version"), "2.0.0|2.0.0");
  EXPECT_EQ(column("icon") + "|" + column("icon_blob_ref") + "|" + column("icon_source"),
            "rocket|blob:1|custom");
  EXPECT_TRUE(is_rfc3339_utc(column("created_at")));
  EXPECT_EQ(column("updated_at"), column("created_at"));
  auto manifest = records::parse_skill_manifest(column("manifest_json"));
  ASSERT_TRUE(manifest) << manifest.error().text;
  // The stored manifest names the source's folder, not the new place in the space.
  EXPECT_EQ(manifest->root_path, real_root().string() + "/demo");
  // The inner query sorts by slot before group_concat joins the tags, so the text also checks that
  // the slots kept their order.
  EXPECT_EQ(sql("SELECT group_concat(tag_slug, ',') FROM (SELECT tag_slug FROM library_skill_tags "
                "WHERE library_skill_id = '" +
                new_id + "' ORDER BY slot)"),
            "ai-agent,agent-framework");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM skill_deployments WHERE library_skill_id = '" + new_id + "'"),
            "0");

  // The source's rows are untouched; the new ones come after them.
  auto rows = all_rows();
  // Looks for each earlier row by its whole text, so an added row is allowed but a changed or
  // deleted one is not.
  for (const auto& row : source_rows) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
  const auto audit = audit_rows();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0], "library_snapshot_publish|" + new_id +
                          R"(|success|{"relPath":".spaces/team-1/demo","sourceLibrarySkillId":")" +
                          id + R"(","workspaceId":"team-1"})");
}

TEST_F(SnapshotPublishTest, AnUnchangedSourceIsReusedAndAChangedOneTakesTheNextFreeSlug) {
  const std::string id = add_skill("demo");
  auto first = publish(id, "team-1");
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_FALSE(first->reused);

  const auto rows_after_first = all_rows();
  auto again = publish(id, "team-1");
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_TRUE(again->reused);
  // Comparing the JSON checks the whole result at once: the reuse answers with the first publish's
  // id, path and hash, and only the reused flag differs.
  EXPECT_EQ(records::to_json(*again), records::to_json(records::SnapshotPublishResult{
                                          first->library_skill_id, "demo", ".spaces/team-1/demo",
                                          first->library_path, first->content_hash, true}));
  EXPECT_EQ(all_rows(), rows_after_first);

  // Only the file on disk changes and the source's row is left as it was, so the new hash can come
  // only from reading the folder during the publish.
  write_file(root() / "demo" / "SKILL.md", "---\nname: Demo\n---\nchanged\n");
  auto changed = publish(id, "team-1");
  ASSERT_TRUE(changed) << changed.error().text;
  EXPECT_FALSE(changed->reused);
  EXPECT_EQ(changed->slug, "demo-2");
  EXPECT_EQ(changed->rel_path, ".spaces/team-1/demo-2");
  EXPECT_NE(changed->content_hash, first->content_hash);
  EXPECT_EQ(snapshot_tree(root() / ".spaces/team-1/demo-2"), snapshot_tree(root() / "demo"));
  EXPECT_NE(snapshot_tree(root() / ".spaces/team-1/demo"), snapshot_tree(root() / "demo"));
  // One row each for the first and the changed publish; the reuse wrote none.
  EXPECT_EQ(audit_rows().size(), 2u);

  // Slugs are counted per space: team-2 has no demo yet, so the changed content gets the plain
  // slug there.
  auto other_space = publish(id, "team-2");
  ASSERT_TRUE(other_space) << other_space.error().text;
  EXPECT_EQ(other_space->rel_path, ".spaces/team-2/demo");
}

TEST_F(SnapshotPublishTest, AFolderWithoutARowStillTakesTheSlug) {
  const std::string id = add_skill("demo");
  write_file(root() / ".spaces/team-1/demo/SKILL.md", "left by hand");
  // A plain file blocks a slug just as a folder does, so demo and demo-2 are both passed over and
  // the first free one is demo-3.
  write_file(root() / ".spaces/team-1/demo-2", "a file");
  auto published = publish(id, "team-1");
  ASSERT_TRUE(published) << published.error().text;
  EXPECT_EQ(published->rel_path, ".spaces/team-1/demo-3");
}

TEST_F(SnapshotPublishTest, ASourceAlreadyAtItsPlaceAnswersItself) {
  // The source's own folder is the identical copy in team-1, so the answer is its own id, with no
  // audit row.
  const std::string id = add_skill(".spaces/team-1/demo");
  auto published = publish(id, "team-1");
  ASSERT_TRUE(published) << published.error().text;
  EXPECT_TRUE(published->reused);
  EXPECT_EQ(published->library_skill_id, id);
  EXPECT_TRUE(audit_rows().empty());
}

TEST(SnapshotPublishRefusalTest, FailuresLeaveNothingBehind) {
  // The second case fixes the order of the checks: with both an empty workspace id and an unknown
  // source, the workspace id is what gets reported.
  struct Case {
    const char* name;
    const char* workspace;
    bool unknown_source;
    // A null pointer means that nothing needs arranging. The lambdas capture nothing, which is
    // what lets them convert to this plain function pointer.
    void (*arrange)(testing::SpaceWorld&);
    const char* want;  // "{root}" stands for the resolved library root
  } cases[] = {
      {"empty workspace id", "", false, nullptr, "目标空间标识不能为空"},
      {"empty workspace id of an unknown source", "", true, nullptr, "目标空间标识不能为空"},
      {"unknown source", "team-1", true, nullptr, "来源库实体不存在"},
      {"hidden workspace id", ".team", false, nullptr, "非法 workspace_id: .team"},
      {"workspace id with a slash", "team/1", false, nullptr, "非法 workspace_id: team/1"},
      {"workspace id ..", "..", false, nullptr, "非法 workspace_id: .."},
      {"source folder deleted outside", "team-1", false,
       [](testing::SpaceWorld& w) { stdfs::remove_all(w.root() / "demo"); },
       "读取来源实体失败 {root}/demo: "},
      {"row refused", "team-1", false,
       [](testing::SpaceWorld& w) { w.refuse("INSERT", "library_skills"); },
       "快照发布落库失败，已清理副本: refused by test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SpaceWorld w;
    const std::string id = w.add_skill("demo");
    if (c.arrange) c.arrange(w);
    const TreeSnapshot before = w.home_snapshot();
    const auto rows_before = w.all_rows();

    auto published =
        publish_snapshot_to_space(w.env(), c.unknown_source ? "missing" : id, c.workspace);
    ASSERT_FALSE(published);
    // The manifest builder's own text (with the system's cause) follows a source failure.
    EXPECT_TRUE(published.error().text.starts_with(w.rooted(c.want))) << published.error().text;
    // A wanted text ending in a colon and a space is only a prefix; all others must match in full.
    // The full comparison does not expand {root}, which works because only the prefix case
    // contains it.
    if (!std::string_view(c.want).ends_with(": ")) {
      EXPECT_EQ(published.error().text, c.want);
    }
    EXPECT_EQ(w.home_snapshot(), before);
    EXPECT_EQ(w.all_rows(), rows_before);
  }
}

TEST(SnapshotPublishFaultTest, AFailureAtAnyCallLeavesTheSpaceWholeOrUntouched) {
  velmor::testing::sweep_faults([](FaultyFileOps& ops) {
    testing::SpaceWorld w;
    const std::string id = w.add_skill("demo", testing::kSkillMd, {{"a/b/c.md", "c"}});
    const TreeSnapshot before = w.home_snapshot();
    const auto rows_before = w.all_rows();

    // Only the publish itself is given ops; the world is set up without it, so a fault from ops
    // cannot hit the preparation.
    auto published = publish_snapshot_to_space(w.env(ops), id, "team-1");
    if (!published) {
      EXPECT_EQ(w.home_snapshot(), before);
      EXPECT_EQ(w.all_rows(), rows_before);
      return;
    }
    EXPECT_EQ(snapshot_tree(w.root() / published->rel_path), snapshot_tree(w.root() / "demo"));
    EXPECT_EQ(w.skill_column(published->rel_path, "id"), published->library_skill_id);
  });
}

}  // namespace
}  // namespace velmor::library
