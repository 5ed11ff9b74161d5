// The project copy commands through the headless host: a copy deployed by the deploy command,
// then pushed, pulled and settled after edits on either side, with the refusals the page sees and
// the argument failures.
#include <gtest/gtest.h>

#include <regex>

#include "commands/headless_library.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::write_file;

// The fixture registers skill s1 in the library folder demo, deploys it into the project through
// the host and remembers the deployment id. Each test then edits the library folder, the project's
// copy or both, runs a command through call() and compares the two trees and the database rows.
// The side that changed since the last deployment decides the outcome: a library edit can be
// pushed, a project edit can be pulled, and edits on both sides are refused until the divergence
// is resolved.
class ProjectCopyCommandsTest : public testing::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    HeadlessLibraryTest::SetUp();
    add_skill("s1", "demo");
    start_host();
    // The copy is made by the real deploy command, so its row and recorded hash are the ones the
    // later commands will compare against.
    const json deployed = deploy("s1", json::array(), {project.string()});
    ASSERT_EQ(deployed["ok"][0]["success"], true) << deployed.dump();
    id = deployed["ok"][0]["deploymentId"];
  }
  // An empty root stands for the fixture's project, so an empty projectRoot cannot be sent through
  // this helper. An unset action is left out of the arguments, not sent as null.
  json call(const std::string& command, const std::string& root = "",
            const std::optional<std::string>& action = std::nullopt,
            const std::string& skill = "s1") {
    json args = {{"librarySkillId", skill},
                 {"projectRoot", root.empty() ? project.string() : root}};
    if (action) args["action"] = *action;
    return host->call(command, args);
  }
  // Push, pull and resolve share this success answer. It uses the id that SetUp stores, so it is
  // only meaningful after the deployment.
  json ok() const {
    return {{"deploymentId", id}, {"targetPath", copy.string()}, {"status", "ok"}};
  }

  std::string id;
  // The copy is named after the library folder demo, not after the skill id s1.
  stdfs::path copy = project / ".agents" / "skills" / "demo";
};

TEST_F(ProjectCopyCommandsTest, PushesALibraryEditAndPullsAProjectEdit) {
  // Only the library differs now. A pull would overwrite the newer library text, so it is refused,
  // while the push is accepted.
  write_file(library / "demo" / "SKILL.md", "---\nname: s1\n---\nlibrary edit");
  EXPECT_EQ(call("pull_project_deployment")["err"], "库内容更新于项目副本，请先推送再收回");
  EXPECT_EQ(call("push_project_deployment")["ok"], ok());
  EXPECT_EQ(snapshot_tree(copy), snapshot_tree(library / "demo"));

  // The roles are reversed: after the push both sides were equal, and now only the copy differs,
  // so the push is the one refused.
  write_file(copy / "SKILL.md", "---\nname: Project name\n---\nproject edit");
  EXPECT_EQ(call("push_project_deployment")["err"],
            "项目副本有本地修改或与库内容分叉，禁止推送覆盖，请先处理冲突");
  EXPECT_EQ(call("pull_project_deployment")["ok"], ok());
  EXPECT_EQ(snapshot_tree(library / "demo"), snapshot_tree(copy));
  // The pull also reads the name from the copy's SKILL.md again, so the title in the library row
  // follows the project edit.
  EXPECT_EQ(sql("SELECT title FROM library_skills WHERE id = 's1'"), "Project name");
  // There is one skill row and one deployment row, so neither query needs a WHERE. The equal
  // hashes mean that neither side counts as changed after the pull.
  EXPECT_EQ(sql("SELECT content_hash FROM library_skills"),
            sql("SELECT deployed_hash FROM skill_deployments"));
  // Neither command is journalled.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM library_operations WHERE operation_type != 'library_deploy'"),
            "0");
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(ProjectCopyCommandsTest, ARootSentWithATrailingSlashFindsItsCopy) {
  write_file(library / "demo" / "SKILL.md", "---\nname: s1\n---\nlibrary edit");
  // Trailing slashes, one here and two below, do not change which project is meant. A root ending
  // in "/." is treated as another root, as the refusal cases show.
  EXPECT_EQ(call("push_project_deployment", project.string() + "/")["ok"], ok());
  write_file(copy / "SKILL.md", "---\nname: s1\n---\nproject edit");
  EXPECT_EQ(call("pull_project_deployment", project.string() + "//")["ok"], ok());
  EXPECT_EQ(snapshot_tree(library / "demo"), snapshot_tree(copy));
}

// The library folder is edited while the stored row still holds the old hash; a copy deployed
// then records the folder as it is, so only a later edit of the copy counts as local.
TEST_F(ProjectCopyCommandsTest, ACopyRecordsTheLibraryFolderAsDeployedNotTheStoredHash) {
  write_file(library / "demo" / "SKILL.md", "---\nname: s1\n---\nlibrary edit");
  auto edited = skill::build_skill_manifest(library / "demo");
  ASSERT_TRUE(edited);
  // The test has a point only while the row is stale; with equal hashes it could not tell which of
  // the two the deployment recorded.
  ASSERT_NE(sql("SELECT content_hash FROM library_skills"), edited->content_hash);
  const stdfs::path fresh_root = home.root() / "work" / "fresh";
  const stdfs::path adopted_root = home.root() / "work" / "adopted";
  stdfs::create_directories(fresh_root);
  stdfs::create_directories(adopted_root / ".agents" / "skills");
  // This project already holds an identical folder at the target path, so deploying there has to
  // accept an existing folder, while the other project gets a new one.
  stdfs::copy(library / "demo", adopted_root / ".agents" / "skills" / "demo",
              stdfs::copy_options::recursive);
  const json deployed = deploy("s1", json::array(), {fresh_root.string(), adopted_root.string()});
  ASSERT_EQ(deployed["ok"][0]["success"], true) << deployed.dump();
  ASSERT_EQ(deployed["ok"][1]["success"], true) << deployed.dump();
  // Rows are matched by the exact text of project_root, so the root has to be spelled as it was
  // sent to deploy. Both arguments are pasted into the SQL, so neither may hold a single quote.
  const auto row_of = [&](const stdfs::path& root, const std::string& column) {
    return sql("SELECT " + column + " FROM skill_deployments WHERE project_root = '" +
               root.string() + "'");
  };
  for (const stdfs::path& root : {fresh_root, adopted_root}) {
    SCOPED_TRACE(root.string());
    EXPECT_EQ(row_of(root, "deployed_hash"), edited->content_hash);
    EXPECT_EQ(row_of(root, "health_status"), "ok");
  }

  // One refresh runs before the edit and one after it. Only the edited copy then becomes
  // locally_modified, and the adopted one stays ok, so health is kept per deployment.
  ASSERT_TRUE(host->call("list_library_skills", {{"refreshStatus", true}}).contains("ok"));
  const stdfs::path fresh_copy = fresh_root / ".agents" / "skills" / "demo";
  write_file(fresh_copy / "SKILL.md", "---\nname: s1\n---\nproject edit");
  ASSERT_TRUE(host->call("list_library_skills", {{"refreshStatus", true}}).contains("ok"));
  EXPECT_EQ(row_of(fresh_root, "health_status"), "locally_modified");
  EXPECT_EQ(row_of(adopted_root, "health_status"), "ok");
  // The pull is allowed because only the copy differs from the recorded hash. With the old hash
  // recorded, the library folder would look changed as well, and the pull would meet a divergence.
  const json pulled = call("pull_project_deployment", fresh_root.string());
  ASSERT_TRUE(pulled.contains("ok")) << pulled.dump();
  EXPECT_EQ(snapshot_tree(library / "demo"), snapshot_tree(fresh_copy));
}

TEST_F(ProjectCopyCommandsTest, ADivergedCopyIsKeptBesideTheLibrarysContent) {
  write_file(library / "demo" / "SKILL.md", "library edit");
  write_file(copy / "SKILL.md", "project edit");
  EXPECT_EQ(call("pull_project_deployment")["err"], "项目与库内容均被修改，请使用冲突三选一处理");
  // With keep_both the library's content takes the copy's place, and the project's edit moves to a
  // backup folder next to it.
  EXPECT_EQ(call("resolve_project_divergence", "", "keep_both")["ok"], ok());
  EXPECT_EQ(snapshot_tree(copy), snapshot_tree(library / "demo"));
  const auto kept = names_with_prefix(copy.parent_path(), "demo-diverged-backup-");
  ASSERT_EQ(kept.size(), 1u);
  // The whole name has to match: the prefix, the deployment id and 32 lowercase hex digits. The id
  // goes into the pattern unescaped, so it must not hold regex characters.
  EXPECT_TRUE(
      std::regex_match(kept[0], std::regex("demo-diverged-backup-" + id + "-[0-9a-f]{32}")));
  // A snapshot of a single file has one entry under an empty relative path, made of the kind, the
  // mode and the text.
  EXPECT_EQ(snapshot_tree(copy.parent_path() / kept[0] / "SKILL.md"),
            (testing::TreeSnapshot{{"", "file 0644 project edit"}}));
  // The first call ended the divergence, so the copy is ok again and repeating the same action is
  // refused.
  EXPECT_EQ(call("resolve_project_divergence", "", "keep_both")["err"],
            "当前项目状态不是分叉，无需三选一: ok");
}

TEST_F(ProjectCopyCommandsTest, RefusalsAndArgumentFailures) {
  struct Case {
    const char* name;
    std::string command;
    std::string root;
    std::optional<std::string> action;
    std::string skill;
    std::string want;
  } const cases[] = {
      {"an unknown action comes before the lookup", "resolve_project_divergence", "", "Keep_both",
       "nope", "未知分叉处置: Keep_both"},
      {"unknown skill", "push_project_deployment", "", std::nullopt, "nope", "库记录不存在"},
      {"unknown skill on pull", "pull_project_deployment", "", std::nullopt, "nope",
       "库记录不存在"},
      {"another spelling of the root is another root", "push_project_deployment",
       project.string() + "/.", std::nullopt, "s1", "该技能尚未关联到该项目"},
      {"an overlong action is quoted in part", "resolve_project_divergence", "",
       std::string(5000, 'x'), "s1", "未知分叉处置: " + std::string(1000, 'x') + "…"},
      {"a diverged-only action on an ok copy", "resolve_project_divergence", "", "use_library",
       "s1", "当前项目状态不是分叉，无需三选一: ok"},
  };
  // Every case is a refusal, so none changes the state that the next one starts from and all can
  // share one host. Texts are compared whole; the action of 5000 characters, for example, comes
  // back as its first 1000 and an ellipsis.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.command, c.root, c.action, c.skill)["err"], c.want);
  }
  EXPECT_EQ(host->call("resolve_project_divergence",
                       {{"librarySkillId", "s1"}, {"projectRoot", project.string()}})["err"],
            "invalid args `action` for command `resolve_project_divergence`: command "
            "resolve_project_divergence missing required key action");
  // call() always fills in projectRoot, so a request without that key has to go to the host
  // directly.
  EXPECT_EQ(host->call("push_project_deployment", {{"librarySkillId", "s1"}})["err"],
            "invalid args `projectRoot` for command `push_project_deployment`: command "
            "push_project_deployment missing required key projectRoot");
}

}  // namespace
}  // namespace velmor
