// The deployment commands through the headless host: deploying to a detected agent instance and a
// project in one call, collisions and replacing, a link deleted outside, removing a deployment
// and a library skill, the journal rows, and the argument and unknown-skill failures.
#include <gtest/gtest.h>

#include "commands/headless_library.h"
#include "db/db.h"
#include "db/db_test_support.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/repeated_text.h"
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

// Three library skills on a running host. s1 and s3 both end in the segment demo and so compete
// for the same target folder, while s2 ends in a name of its own.
class DeploymentCommandsTest : public testing::HeadlessLibraryTest {
 protected:
  // The base set-up comes first because add_skill works on what it prepares, and the host starts
  // last so that it finds all three skills in place.
  void SetUp() override {
    HeadlessLibraryTest::SetUp();
    add_skill("s1", "demo");
    add_skill("s2", ".spaces/ws/report-writer");
    add_skill("s3", ".spaces/ws/demo");
    start_host();
  }
  // Gives one text per row with the columns joined by | and NULL spelled out, in the order the
  // rows were inserted. It reads through the test's own connection, so it sees what the host has
  // committed.
  std::vector<std::string> journal() {
    return db::testing::rows(*connection,
                             "SELECT operation_type, phase, status, library_skill_id, target_path, "
                             "last_error FROM library_operations ORDER BY rowid");
  }
};

TEST_F(DeploymentCommandsTest, DeploysToAgentsFirstThenProjectsAndJournalsTheCall) {
  // The unknown instance stands first to show that a failed target does not stop the ones after
  // it. Success is told per target, and the call as a whole is ok.
  const json answer = deploy("s1", {"missing:1", instance}, {project.string()}, false);
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  const json& list = answer["ok"];
  ASSERT_EQ(list.size(), 3u);
  // A target that was never resolved still gets a full entry: its id and path are empty strings
  // rather than null, and the project root is null because this is an agent target.
  EXPECT_EQ(list[0], json::parse(R"({"targetKind":"agent_global","targetInstanceId":"missing:1",
      "targetProjectRoot":null,"deploymentId":"","targetPath":"","success":false,
      "error":"未检测到智能体实例: missing:1"})"));
  EXPECT_EQ(list[1]["targetKind"], "agent_global");
  EXPECT_EQ(list[1]["targetInstanceId"], instance);
  EXPECT_EQ(list[1]["targetPath"], (skills / "demo").string());
  EXPECT_EQ(list[1]["success"], true);
  EXPECT_EQ(list[1]["error"], nullptr);
  EXPECT_EQ(list[2]["targetKind"], "project");
  EXPECT_EQ(list[2]["targetProjectRoot"], project.string());
  EXPECT_EQ(list[2]["targetPath"], (project / ".agents" / "skills" / "demo").string());
  EXPECT_EQ(list[2]["success"], true);
  // The agent gets a link, seen as a single entry under the empty relative path, while the project
  // below gets a real copy whose tree equals the library's.
  EXPECT_EQ(snapshot_tree(skills / "demo"),
            (TreeSnapshot{{"", "link " + (library / "demo").string()}}));
  EXPECT_EQ(snapshot_tree(project / ".agents" / "skills" / "demo"),
            snapshot_tree(library / "demo"));
  // One row for the link and one for the project copy; the undetected instance leaves none.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM skill_deployments WHERE library_skill_id = 's1'"), "2");
  // Three targets make a single journal row. It ends as completed with no last_error even though
  // one target failed, as that failure is only told in the answer.
  EXPECT_EQ(journal(), std::vector<std::string>{"library_deploy|completed|completed|s1|NULL|NULL"});
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(DeploymentCommandsTest, ASpaceSkillUsesItsLastSegmentAndCollidesWithTheSameName) {
  const json space = deploy("s2", {instance}, json::array());
  EXPECT_EQ(space["ok"][0]["targetPath"], (skills / "report-writer").string());
  ASSERT_EQ(deploy("s1", {instance}, json::array())["ok"][0]["success"], true);

  // Skill s3 also ends in demo, where the link of s1 already stands. The error carries the id of
  // the skill that holds the place, and the link must stay as it was.
  const json refused = deploy("s3", {instance}, json::array(), false);
  EXPECT_EQ(refused["ok"][0]["error"], "install-collision:s1");
  EXPECT_EQ(snapshot_tree(skills / "demo"),
            (TreeSnapshot{{"", "link " + (library / "demo").string()}}));

  // With the last argument true, the link is turned to s3 and the deployment row of s1 goes away,
  // so that no row claims a target which now belongs to another skill.
  const json replaced = deploy("s3", {instance}, json::array(), true);
  ASSERT_EQ(replaced["ok"][0]["success"], true) << replaced.dump();
  EXPECT_EQ(snapshot_tree(skills / "demo"),
            (TreeSnapshot{{"", "link " + (library / ".spaces/ws/demo").string()}}));
  EXPECT_EQ(sql("SELECT COUNT(*) FROM skill_deployments WHERE library_skill_id = 's1'"), "0");
}

TEST_F(DeploymentCommandsTest, ALinkDeletedOutsideIsRecordedNotRecreated) {
  const json first = deploy("s1", {instance}, json::array());
  ASSERT_EQ(first["ok"][0]["success"], true);
  // Removes the link itself and not the library folder it points to, as a user might do outside
  // the program.
  stdfs::remove(skills / "demo");
  const json again = deploy("s1", {instance}, json::array());
  EXPECT_EQ(again["ok"][0]["success"], true);
  // The same id shows that the second call found the existing record instead of making a new one.
  // It counts as a success, yet the link stays away and only health_status tells that the target
  // is gone.
  EXPECT_EQ(again["ok"][0]["deploymentId"], first["ok"][0]["deploymentId"]);
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(skills / "demo")));
  EXPECT_EQ(sql("SELECT health_status FROM skill_deployments"), "target_missing");
}

TEST_F(DeploymentCommandsTest, TheFirstDeploymentIntoAMissingSkillsFolderIsALink) {
  // The host is already running when the folder disappears, so the deploy itself has to cope with
  // the missing parent.
  stdfs::remove_all(skills);
  const json deployed = deploy("s1", {instance}, json::array());
  ASSERT_EQ(deployed["ok"][0]["success"], true) << deployed.dump();
  EXPECT_EQ(snapshot_tree(skills / "demo"),
            (TreeSnapshot{{"", "link " + (library / "demo").string()}}));
  // Joining text with NULL gives NULL in SQL, so coalesce is needed to see an absent reason. The
  // dash means that no fallback from link to copy took place.
  EXPECT_EQ(sql("SELECT mode || '|' || coalesce(fallback_reason, '-') FROM skill_deployments"),
            "symlink|-");
}

TEST_F(DeploymentCommandsTest, ProjectRootsAreAbsoluteAndMatchWithoutATrailingSlash) {
  struct Case {
    const char* name;
    json roots;
    std::string want;
  } const refused[] = {
      {"empty", {""}, "项目根目录不能为空"},
      {"relative", {"relproj"}, "项目根目录必须是绝对路径: relproj"},
      {"relative after a good one",
       {project.string(), "./relproj"},
       "项目根目录必须是绝对路径: ./relproj"},
  };
  // Each call also names a valid instance, and the last case a valid project before the bad one.
  // One bad root therefore has to stop the whole call before the first target is touched.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // value() yields an empty text when there is no err, so a call that wrongly succeeds fails the
    // comparison instead of throwing.
    EXPECT_EQ(deploy("s1", {instance}, c.roots).value("err", ""), c.want);
  }
  // Refused before anything: no link, no copy, no row, no journal, nothing where the host runs.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(skills / "demo")));
  EXPECT_FALSE(stdfs::exists(project / ".agents"));
  // A relative root would be resolved against the working folder, so a wrongly accepted one would
  // show up there.
  EXPECT_FALSE(stdfs::exists(stdfs::current_path() / "relproj"));
  EXPECT_FALSE(stdfs::exists(stdfs::current_path() / ".agents"));
  EXPECT_EQ(sql("SELECT COUNT(*) FROM skill_deployments"), "0");
  EXPECT_TRUE(journal().empty());

  const std::string slashed = project.string() + "/";
  const json first = deploy("s1", json::array(), {slashed});
  ASSERT_EQ(first["ok"][0]["success"], true) << first.dump();
  EXPECT_EQ(first["ok"][0]["targetProjectRoot"], slashed);
  // The root is echoed exactly as it was sent, but all three spellings reach one record. With a
  // project at /p, the roots /p/, /p and /p// answer with the same deployment id, and the row
  // stores /p.
  for (const std::string& root : {slashed, project.string(), project.string() + "//"}) {
    SCOPED_TRACE(root);
    const json again = deploy("s1", json::array(), {root});
    ASSERT_EQ(again["ok"][0]["success"], true) << again.dump();
    EXPECT_EQ(again["ok"][0]["targetProjectRoot"], root);
    EXPECT_EQ(again["ok"][0]["deploymentId"], first["ok"][0]["deploymentId"]);
  }
  EXPECT_EQ(sql("SELECT project_root FROM skill_deployments"), project.string());
}

TEST_F(DeploymentCommandsTest, RemovesADeploymentThenTheSkill) {
  const json deployed = deploy("s1", {instance}, {project.string()});
  // Agents are answered before projects, so entry 0 is the link and entry 1 the project copy.
  const std::string link_id = deployed["ok"][0]["deploymentId"];
  // The id is the running number of the call on this host: the deploy was 1, so another call
  // placed before this one would change the expected answer.
  EXPECT_EQ(host->call("remove_deployment", {{"librarySkillId", "s1"}, {"deploymentId", link_id}}),
            (json{{"id", 2}, {"ok", nullptr}}));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(skills / "demo")));
  EXPECT_TRUE(stdfs::exists(library / "demo" / "SKILL.md"));

  // The project copy was not removed on its own, so this call has to take it away together with
  // the library folder and the skill's row.
  EXPECT_EQ(host->call("remove_from_library", {{"librarySkillId", "s1"}})["ok"], nullptr);
  EXPECT_FALSE(stdfs::exists(library / "demo"));
  EXPECT_FALSE(stdfs::exists(project / ".agents" / "skills" / "demo"));
  EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills WHERE id = 's1'"), "0");
  // Deleting the skill keeps the history but empties its library_skill_id in every row, including
  // the deploy row that named s1 before. For an uninstall the target_path column holds the
  // deployment id.
  EXPECT_EQ(journal(),
            (std::vector<std::string>{
                "library_deploy|completed|completed|NULL|NULL|NULL",
                "library_uninstall|database_committed|completed|NULL|" + link_id + "|NULL",
                "library_remove|database_committed|completed|NULL|NULL|NULL"}));
}

TEST_F(DeploymentCommandsTest, RefusalsAndArgumentFailures) {
  // 1,200 characters are 3,600 bytes. The limit counts characters, so the quoted part is 1,000 of
  // them, which is the first 3,000 bytes; a limit counted in bytes would give a different text.
  const std::string long_text = testing::repeated_text("界", 1200);  // three bytes each
  struct Case {
    const char* name;
    const char* command;
    json args;
    json want;  // {"ok": ...} or {"err": ...}
  } const cases[] = {
      {"unknown skill",
       "add_library_skill_deployment",
       {{"librarySkillId", "nope"},
        {"targetInstanceIds", json::array()},
        {"targetProjectRoots", json::array()}},
       {{"err", "FOREIGN KEY constraint failed"}}},
      {"no targets",
       "add_library_skill_deployment",
       {{"librarySkillId", "s1"},
        {"targetInstanceIds", json::array()},
        {"targetProjectRoots", json::array()},
        {"replaceConflicts", nullptr}},
       {{"ok", json::array()}}},
      {"roots missing",
       "add_library_skill_deployment",
       {{"librarySkillId", "s1"}, {"targetInstanceIds", json::array()}},
       {{"err",
         "invalid args `targetProjectRoots` for command `add_library_skill_deployment`: command "
         "add_library_skill_deployment missing required key targetProjectRoots"}}},
      {"replace not a boolean",
       "add_library_skill_deployment",
       {{"librarySkillId", "s1"},
        {"targetInstanceIds", json::array()},
        {"targetProjectRoots", json::array()},
        {"replaceConflicts", "yes"}},
       {{"err",
         "invalid args `replaceConflicts` for command `add_library_skill_deployment`: invalid "
         "type: string \"yes\", expected a boolean"}}},
      {"unknown deployment",
       "remove_deployment",
       {{"librarySkillId", "s1"}, {"deploymentId", "nope"}},
       {{"err", "部署记录不存在"}}},
      {"remove unknown skill",
       "remove_from_library",
       {{"librarySkillId", "nope"}},
       {{"err", "FOREIGN KEY constraint failed"}}},
      // Whatever the page sends, an error quotes at most 1,000 characters of it.
      {"overlong text for a boolean",
       "add_library_skill_deployment",
       {{"librarySkillId", "s1"},
        {"targetInstanceIds", json::array()},
        {"targetProjectRoots", json::array()},
        {"replaceConflicts", std::string(4000, 'y')}},
       {{"err",
         "invalid args `replaceConflicts` for command `add_library_skill_deployment`: invalid "
         "type: string \"" +
             std::string(1000, 'y') + "…\", expected a boolean"}}},
      {"overlong unknown action",
       "resolve_library_link_replaced",
       {{"librarySkillId", "s1"}, {"deploymentId", "d"}, {"action", long_text}},
       {{"err",
         "invalid args `action` for command `resolve_library_link_replaced`: unknown "
         "variant `" +
             long_text.substr(0, 3000) +
             "…`, expected one of `keep_target`, "
             "`use_library`, `keep_both`"}}},
      {"overlong relative project root",
       "add_library_skill_deployment",
       {{"librarySkillId", "s1"},
        {"targetInstanceIds", json::array()},
        {"targetProjectRoots", {long_text}}},
       {{"err", "项目根目录必须是绝对路径: " + long_text.substr(0, 3000) + "…"}}},
  };
  // The cases share one host and one database, so their order decides the order of the journal
  // rows compared at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json answer = host->call(c.command, c.args);
    // The call number grows with each case, so it is dropped to keep the table free of positions.
    answer.erase("id");
    EXPECT_EQ(answer, c.want);
  }
  // The command name comes from the caller as well, so it is cut to 1,000 characters in the same
  // way.
  const json unknown = host->call(std::string(2000, 'c'), json::object());
  EXPECT_EQ(unknown.value("err", ""), "Command " + std::string(1000, 'c') + "… not found");
  // Only the calls that named a known skill left journal rows.
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"library_deploy|completed|completed|s1|NULL|NULL",
                                      "library_uninstall|failed|failed|s1|nope|部署记录不存在"}));
}

}  // namespace
}  // namespace velmor
