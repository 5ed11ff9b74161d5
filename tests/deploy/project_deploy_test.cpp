// Deploying into project folders: fresh copies, a second deployment that writes nothing, adopted
// folders, occupants that are refused, take-overs of another skill's target, and a target that
// is either the new deployment or exactly what it was after a failure anywhere.
#include "deploy/project_deploy.h"

#include <gtest/gtest.h>

#include "deploy/deploy_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using records::DeploymentMode;
using records::DeploymentOutcome;
using testing::DeployWorld;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;

// Drives deploy_to_project_root and compares the disk and the deployment rows from before and
// after the call. The fixture holds skill "s1" in a space folder and an empty project; its
// deploy() runs one deployment, and a test that needs an occupied target fills it beforehand. A
// success is judged by comparing the target's tree with the library's, a refusal by finding the
// earlier state again. The fault sweep at the end does without the fixture and builds its own
// world inside the callback.
void copy_folder(const stdfs::path& from, const stdfs::path& to) {
  stdfs::create_directories(to.parent_path());
  stdfs::copy(from, to, stdfs::copy_options::recursive);
}

// Compared as the whole error text, for a file and for a foreign link alike, with and without
// replacing.
constexpr std::string_view kOccupied = "项目技能目标被真实文件或外部链接占用，拒绝覆盖";

class ProjectDeployTest : public ::testing::Test {
 protected:
  // Makes the project root but not .agents/skills, so a first deployment also has to create the
  // folders that lead to the target.
  void SetUp() override {
    w.add_skill("s1", ".spaces/team/demo");
    stdfs::create_directories(project);
  }
  DeploymentOutcome deploy(bool replace = false, const std::string& skill = "s1",
                           platform::FileOps& ops = platform::system_file_ops()) {
    DeployEnv env = w.env(ops);
    return deploy_to_project_root(env, skill, project.string(), replace);
  }
  // Turns an agent row into a project row by clearing the agent fields and using the project path
  // as both id and root. The deployed hash stays as agent_row set it.
  records::DeploymentRecord project_row(const std::string& id, const std::string& skill) {
    auto row = w.agent_row(id, skill, target, DeploymentMode::Copy);
    row.scope = records::DeploymentScope::Project;
    row.agent_instance_id.reset();
    row.tool_type.reset();
    row.project_id = row.project_root = project.string();
    return row;
  }
  TreeSnapshot library_copy() { return snapshot_tree(w.skill_folder(".spaces/team/demo")); }

  // Members are initialized in the order of declaration: project is built from w and target from
  // project, so this order must stay. The target ends in "demo", the last part of
  // ".spaces/team/demo".
  DeployWorld w;
  stdfs::path project = w.projects / "app";
  stdfs::path target = project / ".agents" / "skills" / "demo";
};

TEST_F(ProjectDeployTest, AFreshCopyUnderTheSlug) {
  const DeploymentOutcome outcome = deploy();
  ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
  EXPECT_EQ(outcome.target_kind, records::DeploymentScope::Project);
  EXPECT_EQ(outcome.target_instance_id, std::nullopt);
  EXPECT_EQ(outcome.target_project_root, project.string());
  EXPECT_EQ(outcome.target_path, target.string());
  EXPECT_EQ(snapshot_tree(target), library_copy());
  EXPECT_TRUE(w.announced(target / "SKILL.md"));
  // The one row written must carry the id that the outcome reported, and its hash is that of the
  // library folder.
  const auto rows = w.rows_of("s1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, outcome.deployment_id);
  EXPECT_EQ(rows[0].scope, records::DeploymentScope::Project);
  EXPECT_EQ(rows[0].project_id, project.string());
  EXPECT_EQ(rows[0].project_root, project.string());
  EXPECT_EQ(rows[0].agent_instance_id, std::nullopt);
  EXPECT_EQ(rows[0].mode, DeploymentMode::Copy);
  EXPECT_EQ(rows[0].health_status, DeploymentHealth::Ok);
  EXPECT_EQ(rows[0].deployed_hash, DeployWorld::hash_of(w.skill_folder(".spaces/team/demo")));
}

TEST_F(ProjectDeployTest, TheRootIsReportedAsSentEvenWhenSpelledDifferently) {
  DeployEnv env = w.env();
  // The trailing slash is the only difference. The outcome repeats it as sent, while the files
  // still land in the same target folder.
  const std::string spelled = project.string() + "/";
  const DeploymentOutcome outcome = deploy_to_project_root(env, "s1", spelled, false);
  ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
  EXPECT_EQ(outcome.target_project_root, spelled);
  EXPECT_EQ(snapshot_tree(target), library_copy());
}

TEST_F(ProjectDeployTest, ASecondDeploymentReportsTheRowAndWritesNothing) {
  const DeploymentOutcome first = deploy();
  ASSERT_TRUE(first.success);
  // The edit makes a rewrite visible: copying the library again would replace this text and change
  // the snapshot. The row comparison shows that the edit is not recorded either.
  write_file(target / "SKILL.md", "edited in the project");
  const TreeSnapshot before = w.disk();
  const auto rows_before = w.rows();
  const DeploymentOutcome again = deploy();
  EXPECT_TRUE(again.success);
  EXPECT_EQ(again.deployment_id, first.deployment_id);
  EXPECT_EQ(again.target_path, first.target_path);
  EXPECT_EQ(w.disk(), before);
  EXPECT_EQ(w.rows(), rows_before);
}

TEST_F(ProjectDeployTest, AFolderAlreadyThereIsAdoptedAsItIs) {
  struct Case {
    const char* name;
    bool same_content;
    DeploymentHealth want;
  } const cases[] = {{"same content", true, DeploymentHealth::Ok},
                     {"other content", false, DeploymentHealth::LocallyModified}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the folder and the row of the previous case have to go. With the row left in place, the
    // second case would be a repeated deployment instead of an adoption.
    stdfs::remove_all(target);
    ASSERT_TRUE(w.db().execute("DELETE FROM skill_deployments"));
    copy_folder(w.skill_folder(".spaces/team/demo"), target);
    // One additional file is enough to make the content differ. The folder is still adopted with
    // this file in it, and the difference shows in the health status alone.
    if (!c.same_content) write_file(target / "mine.md", "the project's own file");
    const TreeSnapshot before = w.disk();
    const DeploymentOutcome outcome = deploy();
    ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
    EXPECT_EQ(w.disk(), before);
    const auto rows = w.rows_of("s1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].health_status, c.want);
    EXPECT_EQ(rows[0].target_path, target.string());
  }
}

TEST_F(ProjectDeployTest, AFileOrForeignLinkAtTheTargetIsRefused) {
  for (const bool as_file : {true, false}) {
    // Replacing lets a deployment take over a target recorded for another skill, but it gives no
    // right over a file or a foreign link, so both values expect the same refusal.
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::string(as_file ? "file" : "foreign link") + (replace ? ", replacing" : ""));
      // remove_all deletes a symbolic link itself and does not follow it, so the folder behind the
      // link survives for the next pass.
      stdfs::remove_all(target);
      if (as_file) {
        write_file(target, "a file");
      } else {
        make_link(w.elsewhere, target);
      }
      const TreeSnapshot before = w.disk();
      const DeploymentOutcome outcome = deploy(replace);
      EXPECT_FALSE(outcome.success);
      EXPECT_EQ(outcome.error, std::string(kOccupied));
      EXPECT_EQ(w.disk(), before);
      EXPECT_TRUE(w.rows_of("s1").empty());
    }
  }
}

TEST_F(ProjectDeployTest, AProjectInsideTheLibraryFolderIsRefused) {
  const stdfs::path inside = w.skill_folder(".spaces/team/demo") / "nested";
  stdfs::create_directories(inside);
  const TreeSnapshot before = w.disk();
  DeployEnv env = w.env();
  // Copying the skill here would put the target inside its own source. Replacing is switched on to
  // show that it does not lift this refusal.
  const DeploymentOutcome outcome = deploy_to_project_root(env, "s1", inside.string(), true);
  EXPECT_FALSE(outcome.success);
  EXPECT_TRUE(outcome.error.value_or("").ends_with("内部，拒绝操作以避免无限递归"))
      << outcome.error.value_or("");
  EXPECT_EQ(w.disk(), before);
  EXPECT_TRUE(w.rows_of("s1").empty());
}

// Even without a library row the outcome names the project root it was asked for, and the
// deployment id is empty because nothing was recorded.
TEST_F(ProjectDeployTest, AnUnknownSkillIsOneFailedOutcome) {
  const DeploymentOutcome outcome = deploy(false, "missing");
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.error, "库记录不存在");
  EXPECT_EQ(outcome.target_project_root, project.string());
  EXPECT_EQ(outcome.deployment_id, "");
}

TEST_F(ProjectDeployTest, AnotherSkillsTargetIsACollisionOrTakenOver) {
  // Its path also ends in "demo", so both skills want the same target folder.
  w.add_skill("other", "demo");
  copy_folder(w.skill_folder("demo"), target);
  // This row makes the folder another skill's target. Without it the folder would simply be
  // adopted, as in the test above.
  w.add_row(project_row("d-other", "other"));
  const TreeSnapshot before = w.disk();
  const auto rows_before = w.rows();

  // The error carries the id of the skill that holds the target after the colon. Since this
  // attempt changes nothing, the take-over below can start from the same state.
  const DeploymentOutcome refused = deploy(false);
  EXPECT_EQ(refused.error, "install-collision:other");
  EXPECT_EQ(w.disk(), before);
  EXPECT_EQ(w.rows(), rows_before);

  const DeploymentOutcome taken = deploy(true);
  ASSERT_TRUE(taken.success) << taken.error.value_or("");
  EXPECT_EQ(snapshot_tree(target), library_copy());
  // The folder that was replaced must not stay behind under a working name once the take-over has
  // succeeded.
  EXPECT_TRUE(names_with_prefix(target.parent_path(), ".velmor-").empty());
  EXPECT_TRUE(w.rows_of("other").empty());
  const auto rows = w.rows_of("s1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].health_status, DeploymentHealth::Ok);
  EXPECT_EQ(rows[0].deployed_hash, DeployWorld::hash_of(w.skill_folder(".spaces/team/demo")));
}

TEST_F(ProjectDeployTest, ATakeOverWhoseRowsCannotBeWrittenPutsTheOtherCopyBack) {
  w.add_skill("other", "demo");
  copy_folder(w.skill_folder("demo"), target);
  w.add_row(project_row("d-other", "other"));
  // Switched on after the other skill's row is in place, so the failure hits the deployment's own
  // insert and not the setup.
  w.fail_statements("INSERT ON skill_deployments");
  const TreeSnapshot before = w.disk();
  const auto rows_before = w.rows();
  const DeploymentOutcome outcome = deploy(true);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(w.disk(), before);
  EXPECT_EQ(w.rows(), rows_before);
}

TEST(ProjectDeployFaultTest, FaultSweepOfFreshCopyAndTakeOver) {
  for (const bool take_over : {false, true}) {
    SCOPED_TRACE(take_over ? "take-over" : "fresh copy");
    testing::sweep_faults([take_over](FaultyFileOps& ops) {
      // The world is built inside the callback, so no run inherits files or rows from an earlier
      // one.
      DeployWorld w;
      w.add_skill("s1", "demo");
      w.add_skill("other", "team/demo");
      const stdfs::path project = w.projects / "app";
      const stdfs::path target = project / ".agents" / "skills" / "demo";
      stdfs::create_directories(project);
      if (take_over) {
        copy_folder(w.skill_folder("team/demo"), target);
        auto row = w.agent_row("d-other", "other", target, DeploymentMode::Copy);
        row.scope = records::DeploymentScope::Project;
        row.agent_instance_id.reset();
        row.tool_type.reset();
        row.project_id = row.project_root = project.string();
        w.add_row(row);
      }
      // Needed for the leftover check at the end, because a successful take-over replaces this
      // tree.
      const TreeSnapshot old_target = snapshot_tree(target);
      const TreeSnapshot before = w.disk();
      const auto rows_before = w.rows();

      // The faulty file operations enter here, after the setup, so the injected faults strike the
      // deployment.
      DeployEnv env = w.env(ops);
      const DeploymentOutcome outcome = deploy_to_project_root(env, "s1", project.string(), true);
      if (!outcome.success) {
        // Folders created on the way to the target may stay; nothing else changes.
        TreeSnapshot now = w.disk();
        for (const char* made : {"projects/app/.agents", "projects/app/.agents/skills"}) {
          // In the take-over pass both folders exist beforehand and stay in the comparison. In the
          // fresh pass they are dropped from it, whether one, both or neither was made.
          if (!before.contains(made)) now.erase(made);
        }
        EXPECT_EQ(now, before);
        EXPECT_EQ(w.rows(), rows_before);
        return;
      }
      EXPECT_EQ(snapshot_tree(target), snapshot_tree(w.skill_folder("demo")));
      EXPECT_TRUE(w.rows_of("other").empty());
      EXPECT_EQ(w.rows_of("s1").size(), 1u);
      // A leftover is tolerated after a success, but it must hold the complete old target, not a
      // partly deleted one.
      for (const std::string& left : names_with_prefix(target.parent_path(), ".velmor-replace-")) {
        EXPECT_EQ(snapshot_tree(target.parent_path() / left), old_target);
      }
    });
  }
}

}  // namespace
}  // namespace velmor::deploy
