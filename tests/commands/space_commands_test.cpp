// The space commands through the headless host: relocating a skill with a link deployment (and
// again, in place), forking it, migrating the user's flat skills, and the refusals and argument
// failures, each leaving the library as it was.
#include <gtest/gtest.h>

#include "db/db.h"
#include "db/db_test_support.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/rows_fixture.h"
#include "library/record_from_folder.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::snapshot_tree;
using testing::TempHome;
using testing::TreeSnapshot;
using testing::write_file;

// Runs the relocate, fork and migrate commands on a small library and checks folders, links,
// database rows and audit events afterwards. SetUp() writes three skills, their attributions and
// one link deployment through the test's own connection before it starts the host on the same
// home. That connection stays open, so sql() can read what the host has changed. The attributions
// steer the migration: s1 belongs to one space, s2 to none and s3 to two.
class SpaceCommandsTest : public ::testing::Test {
 protected:
  // The order is needed: the app data folder before the database, the skills before the rows that
  // name them, and the host last so that it starts on a finished library.
  void SetUp() override {
    stdfs::create_directories(skills);
    stdfs::create_directories(home.app_data());
    auto opened = db::open_database(home.app_data());
    ASSERT_TRUE(opened) << opened.error().text;
    connection.emplace(std::move(*opened));
    add_skill("s1", "demo");
    add_skill("s2", "local");
    add_skill("s3", "shared");
    attribute("s1", "me", "ws1");
    attribute("s3", "me", "ws1");
    attribute("s3", "you", "ws2");
    make_link_deployment("s1", skills / "demo");
    auto env = home.environment();
    // Points the program search at a folder this fixture never creates, so programs installed on
    // the machine do not influence the host.
    env["PATH"] = (home.root() / "no-programs").string();
    // The host is optional so that it can start here; a plain member would be constructed before
    // SetUp() had written anything.
    host.emplace(env);
  }
  // A skill folder directly in the library with its record under a readable id.
  void add_skill(const std::string& id, const std::string& name) {
    // The manifest carries the id and the folder the name, so the three skills differ in content
    // and a copy can be told from another skill.
    write_file(library / name / "SKILL.md", "---\nname: " + id + "\n---\n");
    auto built = library::build_library_skill_record(library / name, name, name);
    ASSERT_TRUE(built) << built.error().text;
    // Has to happen before the insert, because the attributions, the deployment and the SQL checks
    // refer to ids such as "s1".
    built->record.id = id;
    auto inserted = db::insert_library_skill(*connection, built->record);
    ASSERT_TRUE(inserted) << inserted.error().text;
  }
  // The cloud id is joined from skill and owner, so the two attributions of s3 get different ones,
  // "s3me" and "s3you". Base and latest version and hash are equal.
  void attribute(const std::string& id, const std::string& owner, const std::string& workspace) {
    auto inserted = connection->execute(
        "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
        "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
        "latest_cloud_hash) VALUES (?1, ?2, ?1 || ?2, ?3, 'team', 'v', 'h', 'v', 'h')",
        id, owner, workspace);
    ASSERT_TRUE(inserted) << inserted.error().text;
  }
  // Creates the link on disk and the deployment row that describes it, both with the same target.
  // The link leads to the demo folder whatever id is passed, so the id must be that of the demo
  // skill.
  void make_link_deployment(const std::string& id, const stdfs::path& target) {
    testing::make_link(library / "demo", target);
    auto inserted = db::insert_deployment(
        *connection, db::testing::agent_deployment("d1", id, target.string(), "claude-code:x"));
    ASSERT_TRUE(inserted) << inserted.error().text;
  }
  std::string sql(const std::string& query) { return db::testing::scalar(*connection, query); }

  TempHome home;
  stdfs::path library = home.home() / ".agents" / "skills";
  stdfs::path skills = home.home() / ".claude" / "skills";
  // Declared after home and before the host, so the host is destroyed first, then the connection,
  // then the folder holding the database.
  std::optional<db::Connection> connection;
  std::optional<HeadlessProcess> host;
};

TEST_F(SpaceCommandsTest, RelocatesThenFindsTheSkillInPlaceThenForksIt) {
  // Resolves the library alone and appends the rest, because the space's folder does not exist
  // before the first call.
  const std::string place = (stdfs::canonical(library) / ".spaces/ws1/demo").string();
  const json args = {{"librarySkillId", "s1"}, {"workspaceId", "ws1"}};
  // The raw string is split to insert the path; the line break inside it is blank space between
  // JSON members and has no effect. One link is relinked, the deployment made in SetUp().
  EXPECT_EQ(host->call("relocate_library_skill_to_space", args)["ok"],
            json::parse(R"({"librarySkillId":"s1","slug":"demo","relPath":".spaces/ws1/demo",
                "libraryPath":")" +
                        place + R"(","relinked":1,"alreadyInPlace":false})"));
  EXPECT_EQ(stdfs::read_symlink(skills / "demo").string(), place);
  EXPECT_FALSE(stdfs::exists(library / "demo"));
  EXPECT_EQ(sql("SELECT rel_path FROM library_skills WHERE id = 's1'"), ".spaces/ws1/demo");

  // The same arguments again find the skill where it belongs, so no link needs rewriting and the
  // count is 0.
  const json again = host->call("relocate_library_skill_to_space", args)["ok"];
  EXPECT_EQ(again["alreadyInPlace"], true);
  EXPECT_EQ(again["relinked"], 0);

  // Forks from the place the skill was just moved to. The copy keeps its slug, since the name is
  // free in ws9, and gets a record of its own under the id in the answer.
  const json forked = host->call("fork_library_skill_to_space",
                                 {{"librarySkillId", "s1"}, {"workspaceId", "ws9"}})["ok"];
  ASSERT_TRUE(forked.is_object()) << forked.dump();
  EXPECT_EQ(forked["relPath"], ".spaces/ws9/demo");
  EXPECT_EQ(forked["slug"], "demo");
  const std::string fork_id = forked["librarySkillId"];
  EXPECT_EQ(sql("SELECT rel_path FROM library_skills WHERE id = '" + fork_id + "'"),
            ".spaces/ws9/demo");
  // The source must still be there and equal to the copy: a fork duplicates where a relocation
  // moves.
  EXPECT_EQ(snapshot_tree(library / ".spaces/ws9/demo"),
            snapshot_tree(library / ".spaces/ws1/demo"));
  // Three calls leave two events, because the repeated relocation changed nothing and logs
  // nothing. The inner query fixes the order in which the operations are joined.
  EXPECT_EQ(sql("SELECT group_concat(operation, ',') FROM (SELECT operation FROM "
                "local_audit_events ORDER BY rowid)"),
            "library_relocate_entity,library_fork_entity");
  EXPECT_EQ(host->finish(), 0);
}

// A fork never lacks its SKILL.md: a link to a file of the skill becomes that file, a link out of
// the skill fails the fork and leaves neither a folder nor a row.
TEST_F(SpaceCommandsTest, AForkOfALinkedSkillFileCopiesItOnlyFromInsideTheSkill) {
  const stdfs::path root = stdfs::canonical(library);
  stdfs::remove(library / "local" / "SKILL.md");
  write_file(library / "local" / "docs" / "real.md", "---\nname: s2\n---\n", 0640);
  // The link is relative and stays inside the skill, so the fork can replace it with the file it
  // leads to.
  testing::make_link("docs/real.md", library / "local" / "SKILL.md");
  stdfs::remove(library / "shared" / "SKILL.md");
  write_file(home.root() / "elsewhere.md", "---\nname: s3\n---\n");
  // Here the target exists and is readable but lies outside the skill, so the location alone
  // causes the refusal.
  testing::make_link(home.root() / "elsewhere.md", library / "shared" / "SKILL.md");

  const json forked =
      host->call("fork_library_skill_to_space", {{"librarySkillId", "s2"}, {"workspaceId", "ws5"}});
  ASSERT_TRUE(forked.contains("ok")) << forked.dump();
  // The copy at the link's place must equal the real file, not be another link.
  EXPECT_EQ(snapshot_tree(root / ".spaces/ws5/local/SKILL.md"),
            snapshot_tree(library / "local" / "docs" / "real.md"));

  const json refused =
      host->call("fork_library_skill_to_space", {{"librarySkillId", "s3"}, {"workspaceId", "ws6"}});
  EXPECT_EQ(refused["err"],
            "分家复制 shared 失败: SKILL.md 是链接，但未指向技能目录内的普通文件，"
            "无法复制: " +
                (root / "shared" / "SKILL.md").string());
  // Checks the space's folder itself, so an empty ws6 left behind by the failed copy would also
  // fail.
  EXPECT_FALSE(stdfs::exists(root / ".spaces/ws6"));
  EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills WHERE rel_path LIKE '.spaces/ws6/%'"), "0");
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(SpaceCommandsTest, MigratesTheUsersFlatSkillsAndAnswersTheSummary) {
  // s1 has one space and is moved along with its one link, s2 has no attribution and is kept flat,
  // and s3 points to two spaces and counts as degraded.
  EXPECT_EQ(host->call("migrate_library_entities_to_spaces", {{"ownerUserId", "me"}})["ok"],
            "moved=1 relinked=1 kept_flat=1 degraded=1");
  // Both s2 and s3 stay at their flat paths, although the summary counts them under different
  // headings.
  EXPECT_EQ(sql("SELECT group_concat(rel_path, ',') FROM (SELECT rel_path FROM library_skills "
                "ORDER BY id)"),
            ".spaces/ws1/demo,local,shared");
  // Compared as text, so the order of the keys matters. The message counts two pointers for
  // "shared" even though one of them belongs to the owner "you", not to the "me" who was migrated.
  EXPECT_EQ(sql("SELECT metadata_json FROM local_audit_events WHERE operation = "
                "'library_space_migration'"),
            R"({"degraded":["shared：归属跨多个空间（共 2 条指针），保持平铺待手动收敛"],)"
            R"("keptFlat":1,"linkBacksRemoved":0,"moved":1,"relinked":1})");
  // A second run has nothing left to move: s1 is no longer counted, while the flat and the
  // degraded skill are reported again.
  EXPECT_EQ(host->call("migrate_library_entities_to_spaces", {{"ownerUserId", "me"}})["ok"],
            "moved=0 relinked=0 kept_flat=1 degraded=1");
}

TEST_F(SpaceCommandsTest, RefusalsAndArgumentFailuresChangeNothing) {
  // Created before the snapshot, so the folder belongs to the expected state. It is empty, which
  // shows that mere existence makes the place occupied.
  stdfs::create_directories(library / ".spaces/ws2/demo");
  host->call("list_skill_icon_templates");  // start-up has finished
  const TreeSnapshot before = snapshot_tree(home.home());
  const std::string occupied = (stdfs::canonical(library) / ".spaces/ws2/demo").string();
  struct Case {
    const char* name;
    const char* command;
    json args;
    std::string want;
  } const cases[] = {
      {"relocate unknown skill",
       "relocate_library_skill_to_space",
       {{"librarySkillId", "nope"}, {"workspaceId", "ws1"}},
       "待迁移的库实体不存在"},
      {"fork unknown skill",
       "fork_library_skill_to_space",
       {{"librarySkillId", "nope"}, {"workspaceId", "ws1"}},
       "待分家的库实体不存在"},
      {"relocate into two folders",
       "relocate_library_skill_to_space",
       {{"librarySkillId", "s1"}, {"workspaceId", "ws/1"}},
       "非法 workspace_id: ws/1"},
      {"fork upwards",
       "fork_library_skill_to_space",
       {{"librarySkillId", "s1"}, {"workspaceId", ".."}},
       "非法 workspace_id: .."},
      {"relocate onto an occupied place",
       "relocate_library_skill_to_space",
       {{"librarySkillId", "s1"}, {"workspaceId", "ws2"}},
       "目标空间已有同名实体: " + occupied},
      {"fork onto an occupied place",
       "fork_library_skill_to_space",
       {{"librarySkillId", "s1"}, {"workspaceId", "ws2"}},
       "目标空间已有同名实体: " + occupied},
      {"workspace missing",
       "relocate_library_skill_to_space",
       {{"librarySkillId", "s1"}},
       "invalid args `workspaceId` for command `relocate_library_skill_to_space`: command "
       "relocate_library_skill_to_space missing required key workspaceId"},
      {"skill id not a text",
       "fork_library_skill_to_space",
       {{"librarySkillId", 5}, {"workspaceId", "ws1"}},
       "invalid args `librarySkillId` for command `fork_library_skill_to_space`: invalid type: "
       "integer `5`, expected a string"},
      {"owner missing", "migrate_library_entities_to_spaces", json::object(),
       "invalid args `ownerUserId` for command `migrate_library_entities_to_spaces`: command "
       "migrate_library_entities_to_spaces missing required key ownerUserId"},
  };
  // The cases share one host and one library, so a refusal that changed something would also
  // affect the cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json answer = host->call(c.command, c.args);
    EXPECT_EQ(answer["err"], c.want) << answer.dump();
  }
  // One comparison after the loop covers the files for the whole table; the queries below cover
  // the rows.
  EXPECT_EQ(snapshot_tree(home.home()), before);
  EXPECT_EQ(sql("SELECT rel_path FROM library_skills WHERE id = 's1'"), "demo");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills"), "3");
  // Refused calls leave no audit event either.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM local_audit_events"), "0");
}

}  // namespace
}  // namespace velmor
