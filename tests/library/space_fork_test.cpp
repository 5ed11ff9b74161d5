// Forking library skills into space folders: the new skill's row (icon rules, nothing of the
// source's overrides, tags or deployments), the source left alone, the fork into the place the
// source itself occupies, the refusals, and a failure at any file operation leaving no partial
// copy.
#include "library/space_fork.h"

#include <gtest/gtest.h>

#include "db/attribution_rows.h"
#include "db/db_test_support.h"
#include "library/space_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::is_rfc3339_utc;
using testing::SpaceWorld;
using velmor::testing::FaultyFileOps;
using velmor::testing::make_link;
using velmor::testing::snapshot_tree;
using velmor::testing::TreeSnapshot;
using velmor::testing::write_file;

// These tests fork a library skill into a workspace's space folder through fork_entity_to_space
// and check the copied tree, the new row and the audit. A fork is a new skill with the source's
// files but without its display overrides, tags, deployments and attributions. When the source
// itself occupies the target place, it is first moved to another workspace it is attributed to,
// and only then copied. Each test, and each case in a table, builds its own SpaceWorld; a refusal
// or failure must leave the home folder and the rows equal to the state taken just before the
// call.
Result<records::SpaceForkResult> fork(SpaceWorld& w, std::string_view id,
                                      std::string_view workspace,
                                      platform::FileOps& ops = platform::system_file_ops()) {
  return fork_entity_to_space(w.env(ops), id, workspace);
}

std::string sql(SpaceWorld& w, const std::string& query) {
  return db::testing::scalar(w.db(), query);
}

TEST(SpaceForkTest, CopiesIntoTheSpaceAsAFreshSkillAndLeavesTheSourceAlone) {
  SpaceWorld w;
  const std::string id = w.add_skill("demo", "---\nname: Demo\nversion: 1.0.0\n---\n",
                                     {{"scripts/run.sh", "echo run"}});
  const std::string link = w.link_deployment(id, w.claude_skills() / "demo");
  w.attribute(id, "owner-1", "ws0");
  // These overrides, and the tag, link and attribution around them, are there to show that none of
  // them reach the fork.
  ASSERT_TRUE(w.db().execute(
      "UPDATE library_skills SET display_name = 'Shown', display_description = 'About', "
      "display_version = '2.0.0' WHERE id = ?1",
      id));
  ASSERT_TRUE(
      w.db().execute("INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES "
                     "(?1, 'ai-agent', 1)",
                     id));
  const TreeSnapshot source_tree = snapshot_tree(w.root() / "demo");
  const std::string source_row = sql(w, "SELECT * FROM library_skills WHERE id = '" + id + "'");

  auto forked = fork(w, id, "ws1");
  ASSERT_TRUE(forked) << forked.error().text;
  const stdfs::path place = w.real_root() / ".spaces/ws1/demo";
  EXPECT_NE(forked->library_skill_id, id);
  EXPECT_EQ(forked->library_skill_id.size(), 36u);
  EXPECT_EQ(forked->slug, "demo");
  EXPECT_EQ(forked->rel_path, ".spaces/ws1/demo");
  EXPECT_EQ(forked->library_path, place.string());
  EXPECT_EQ(snapshot_tree(place), source_tree);
  EXPECT_EQ(snapshot_tree(w.root() / "demo"), source_tree);
  EXPECT_EQ(sql(w, "SELECT * FROM library_skills WHERE id = '" + id + "'"), source_row);

  const std::string new_id = forked->library_skill_id;
  const auto column = [&](const char* name) { return w.skill_column(".spaces/ws1/demo", name); };
  EXPECT_EQ(column("id"), new_id);
  // Title and version come from SKILL.md; with the overrides applied they would read Shown and
  // 2.0.0.
  EXPECT_EQ(column("title"), "Demo");
  EXPECT_EQ(column("version"), "1.0.0");
  EXPECT_EQ(column("content_hash"), w.skill_column("demo", "content_hash"));
  // The manifest text equals the source's exactly, so whatever it says about a folder is not
  // rewritten for the new place.
  EXPECT_EQ(column("manifest_json"), w.skill_column("demo", "manifest_json"));
  EXPECT_EQ(column("display_name") + column("display_description") + column("display_version"),
            "NULLNULLNULL");
  EXPECT_TRUE(is_rfc3339_utc(column("created_at"))) << column("created_at");
  EXPECT_EQ(column("updated_at"), column("created_at"));
  // These three tables refer to a skill by library_skill_id; the source has a row in each, so a
  // count of 0 shows that none was carried over.
  for (const char* table :
       {"library_skill_tags", "skill_deployments", "library_skill_attributions"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(sql(w, std::string("SELECT COUNT(*) FROM ") + table + " WHERE library_skill_id = '" +
                         new_id + "'"),
              "0");
  }
  EXPECT_EQ(w.deployment_state(link), "symlink|NULL|ok");
  EXPECT_EQ(w.audit_rows(), std::vector<std::string>{"library_fork_entity|" + new_id +
                                                     R"(|success|{"from":"demo","sourceId":")" +
                                                     id + R"(","to":".spaces/ws1/demo"})"});
}

// An icon that is left after trimming is stored with the source author and without a blob, even
// where the original was custom and had one. When nothing is left, all three columns are NULL; the
// ideographic space U+3000 counts as white space too.
TEST(SpaceForkTest, TheForkTakesTheSourceIconTrimmedAsTheAuthorsOwn) {
  struct Case {
    const char* name;
    const char* icon;  // nullptr for NULL
    const char* blob;
    const char* source;
    std::string want;  // "icon|icon_blob_ref|icon_source"
  } cases[] = {
      {"custom icon with a blob", "  🚀 \t", "blob:abc", "custom", "🚀|NULL|author"},
      {"author icon", "star", nullptr, "author", "star|NULL|author"},
      {"icon of white space only", " \u3000 ", nullptr, "custom", "NULL|NULL|NULL"},
      {"no icon", nullptr, "blob:abc", "custom", "NULL|NULL|NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceWorld w;
    const std::string id = w.add_skill("demo");
    ASSERT_TRUE(w.db().execute(
        "UPDATE library_skills SET icon = ?2, icon_blob_ref = ?3, icon_source = ?4 WHERE id = ?1",
        id, c.icon ? std::optional<std::string>(c.icon) : std::nullopt,
        c.blob ? std::optional<std::string>(c.blob) : std::nullopt, std::string(c.source)));
    auto forked = fork(w, id, "ws1");
    ASSERT_TRUE(forked) << forked.error().text;
    // In SQL, joining anything with NULL gives NULL, so each column is first replaced by the word
    // NULL; without that, one missing value would wipe out the whole text.
    EXPECT_EQ(sql(w,
                  "SELECT COALESCE(icon, 'NULL') || '|' || COALESCE(icon_blob_ref, 'NULL') || "
                  "'|' || COALESCE(icon_source, 'NULL') FROM library_skills WHERE id = '" +
                      forked->library_skill_id + "'"),
              c.want);
  }
}

// The source already sits at the place: it first moves on to its smallest attributed workspace,
// then the copy lands where it was.
TEST(SpaceForkTest, ASourceAtThePlaceMovesToItsFirstAttributedWorkspaceFirst) {
  SpaceWorld w;
  const std::string id = w.add_skill(".spaces/ws1/demo");
  // ws3 is attributed first and by the lower owner id, so the move to ws2 below shows that the
  // workspace id decides.
  w.attribute(id, "owner-1", "ws3");
  w.attribute(id, "owner-2", "ws2");
  w.link_deployment(id, w.claude_skills() / "demo");

  auto forked = fork(w, id, "ws1");
  ASSERT_TRUE(forked) << forked.error().text;
  EXPECT_EQ(w.skill_column(".spaces/ws2/demo", "id"), id);
  EXPECT_EQ(w.skill_column(".spaces/ws1/demo", "id"), forked->library_skill_id);
  // The deployment belongs to the source, so its link follows to ws2 instead of pointing at the
  // fork that now holds the old path.
  EXPECT_EQ(testing::link_target(w.claude_skills() / "demo"),
            (w.real_root() / ".spaces/ws2/demo").string());
  EXPECT_EQ(snapshot_tree(w.root() / ".spaces/ws1/demo"),
            snapshot_tree(w.root() / ".spaces/ws2/demo"));
  const auto audit = w.audit_rows();
  // The move is audited before the fork, and the fork's from already names ws2, the place after
  // the move.
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_TRUE(audit[0].starts_with("library_relocate_entity|" + id)) << audit[0];
  EXPECT_TRUE(audit[1].ends_with(R"("from":".spaces/ws2/demo","sourceId":")" + id +
                                 R"(","to":".spaces/ws1/demo"})"))
      << audit[1];
}

TEST(SpaceForkTest, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    const char* rel_path;
    const char* workspace;
    void (*arrange)(SpaceWorld&, const std::string& id);
    const char* want;  // "{root}" stands for the resolved library root
  } cases[] = {
      {"workspace id with a slash", "demo", "a/b", nullptr, "非法 workspace_id: a/b"},
      {"workspace id ..", "demo", "..", nullptr, "非法 workspace_id: .."},
      {"hidden workspace id", "demo", ".x", nullptr, "非法 workspace_id: .x"},
      {"target holds a folder", "demo", "ws1",
       [](SpaceWorld& w, const std::string&) {
         write_file(w.root() / ".spaces/ws1/demo/SKILL.md", "x");
       },
       "目标空间已有同名实体: {root}/.spaces/ws1/demo"},
      {"target holds a dangling link", "demo", "ws1",
       [](SpaceWorld& w, const std::string&) {
         // A check that follows links would find nothing here and take the place as free; the link
         // itself must count as occupying it.
         make_link(w.home() / "nowhere", w.root() / ".spaces/ws1/demo");
       },
       "目标空间已有同名实体: {root}/.spaces/ws1/demo"},
      {"folder deleted outside", "demo", "ws1",
       [](SpaceWorld& w, const std::string&) { stdfs::remove_all(w.root() / "demo"); },
       "源实体不存在（可能已被外部删除，交由级联清理处理）"},
      {"source at the place without attributions", ".spaces/ws1/demo", "ws1", nullptr,
       "源实体没有可退回的归属空间，无法分家"},
      {"source at the place, first attribution the same workspace", ".spaces/ws1/demo", "ws1",
       [](SpaceWorld& w, const std::string& id) {
         // The smallest workspace is ws1, where the source already is. The fork does not go on to
         // ws2, and is refused as if the target were occupied.
         w.attribute(id, "owner-1", "ws1");
         w.attribute(id, "owner-2", "ws2");
       },
       "目标空间已有同名实体: {root}/.spaces/ws1/demo"},
      {"source at the place, its fallback space occupied", ".spaces/ws1/demo", "ws1",
       [](SpaceWorld& w, const std::string& id) {
         // The fallback place is taken, so the move that should precede the copy fails; the
         // message names ws2, not the requested ws1.
         w.attribute(id, "owner-1", "ws2");
         write_file(w.root() / ".spaces/ws2/demo/SKILL.md", "x");
       },
       "目标空间已有同名实体: {root}/.spaces/ws2/demo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceWorld w;
    const std::string id = w.add_skill(c.rel_path);
    if (c.arrange) c.arrange(w, id);
    // Taken after arrange, so that what the case itself set up is part of the state to be kept.
    const TreeSnapshot before = w.home_snapshot();
    const auto rows_before = w.all_rows();

    auto forked = fork(w, id, c.workspace);
    ASSERT_FALSE(forked);
    EXPECT_EQ(forked.error().text, w.rooted(c.want));
    EXPECT_EQ(w.home_snapshot(), before);
    EXPECT_EQ(w.all_rows(), rows_before);
  }
}

// Needs no skill in the library, so it stands outside the table, whose cases all add one first.
TEST(SpaceForkTest, AnUnknownSkillIsNamedAsSuch) {
  SpaceWorld w;
  auto forked = fork(w, "no-such-id", "ws1");
  ASSERT_FALSE(forked);
  EXPECT_EQ(forked.error().text, "待分家的库实体不存在");
}

TEST(SpaceForkTest, ARowThatCannotBeStoredTakesTheCopyAway) {
  SpaceWorld w;
  const std::string id = w.add_skill("demo");
  // The insert is refused after the copy was made, as the message about cleaning up the target
  // folder shows. The equal snapshot then means that the copy has been taken away again.
  w.refuse("INSERT", "library_skills");
  const TreeSnapshot before = w.home_snapshot();
  const auto rows_before = w.all_rows();

  auto forked = fork(w, id, "ws1");
  ASSERT_FALSE(forked);
  EXPECT_EQ(forked.error().text, "分家建记录失败，已清理目标目录: refused by test");
  EXPECT_EQ(w.home_snapshot(), before);
  EXPECT_EQ(w.all_rows(), rows_before);
}

// The copy is made aside and moved into place whole: whichever file operation fails, the space
// holds either the complete fork with its row or nothing at all.
TEST(SpaceForkFaultTest, AFailureAtAnyCallLeavesNoPartialCopy) {
  velmor::testing::sweep_faults([](FaultyFileOps& ops) {
    SpaceWorld w;
    // Several files and nested folders give the copy more file operations, and so more points at
    // which a fault can strike.
    const std::string id = w.add_skill("demo", testing::kSkillMd,
                                       {{"a/one.md", "1"}, {"a/b/two.md", "2"}, {"three", "3"}});
    const TreeSnapshot before = w.home_snapshot();
    const auto rows_before = w.all_rows();

    auto forked = fork(w, id, "ws1", ops);
    if (!forked) {
      // A fault can surface while the library root or the source is being checked, or during the
      // copy. Any of the three texts is accepted, but with the same demand that nothing remains.
      EXPECT_TRUE(forked.error().text.starts_with("库目录不可用") ||
                  forked.error().text.starts_with("源实体不存在") ||
                  forked.error().text.starts_with("分家复制 demo 失败: "))
          << forked.error().text;
      EXPECT_EQ(w.home_snapshot(), before);
      EXPECT_EQ(w.all_rows(), rows_before);
      return;
    }
    EXPECT_EQ(snapshot_tree(w.root() / ".spaces/ws1/demo"), snapshot_tree(w.root() / "demo"));
    EXPECT_EQ(w.skill_column(".spaces/ws1/demo", "id"), forked->library_skill_id);
  });
}

}  // namespace
}  // namespace velmor::library
