// Deploying into agent skill folders: what each occupant of the target meets with and without
// replaceConflicts, collisions with another skill's deployment, the copy fallback, the refresh of
// existing link and copy deployments, space skills, and a target that is either the new
// deployment or exactly what it was after a failure anywhere.
#include "deploy/agent_deploy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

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
using testing::Occupant;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;

// Drives deployments of library skills into agent skill folders and compares the returned outcome,
// the tree on disk and the database rows. Each test builds a DeployWorld, places something at the
// target, takes a snapshot where it needs one, and then runs deploy or deploy_one. The snapshot
// has to come after the setup, since a refused or failed deployment is checked by finding the disk
// as it was. File operations can be passed in, so that the last test can make them fail.
constexpr std::string_view kForeign = testing::kForeignLinkRefused;
constexpr std::string_view kRealDir = testing::kRealDirRefused;
constexpr std::string_view kRealFile = testing::kRealFileRefused;
// The refusal for a copy that has local changes or has diverged from the library; the copy refresh
// tests expect it.
constexpr std::string_view kModified = "目标副本有本地修改或与库分叉，拒绝自动覆盖";

Result<std::vector<DeploymentOutcome>> deploy(
    DeployWorld& w, const std::string& skill_id, const std::string& rel_path,
    std::vector<std::string> ids, bool replace,
    platform::FileOps& ops = platform::system_file_ops()) {
  // The environment is built anew for each call around the given file operations, while the disk
  // and rows stay in the world, so several calls on one world see each other's results.
  DeployEnv env = w.env(ops);
  return deploy_to_agent_instances(env, skill_id, rel_path, ids, replace, w.instances);
}

// One target of one skill, asserted to have succeeded or failed.
DeploymentOutcome deploy_one(DeployWorld& w, bool replace = false,
                             platform::FileOps& ops = platform::system_file_ops()) {
  auto outcomes = deploy(w, "s1", "demo", {DeployWorld::kInstanceId}, replace, ops);
  EXPECT_TRUE(outcomes) << outcomes.error().text;
  // With no single outcome to return, a default one is handed back instead of indexing into an
  // error or an empty list.
  if (!outcomes || outcomes->size() != 1) return {};
  return (*outcomes)[0];
}

void place(DeployWorld& w, Occupant occupant, const stdfs::path& target) {
  // The library folder of "demo" is passed along as the place a LinkToLibrary occupant points to.
  w.place(occupant, target, w.skill_folder("demo"));
}

TEST(AgentDeployTest, EachOccupantWithAndWithoutReplacing) {
  // A refusal text means the deployment has to fail and change nothing; nullopt means it has to
  // end as a link. A dangling link is refused with the same text as a foreign one. A real file
  // with replacing allowed is left to the next test, because it is refused there too.
  struct Case {
    const char* name;
    Occupant occupant;
    bool replace;
    std::optional<std::string_view> refusal;  // none: deployed as a link
  } const cases[] = {
      {"absent", Occupant::Absent, false, std::nullopt},
      {"link to the library folder", Occupant::LinkToLibrary, false, std::nullopt},
      {"foreign link", Occupant::ForeignLink, false, kForeign},
      {"real folder", Occupant::RealDir, false, kRealDir},
      {"real file", Occupant::RealFile, false, kRealFile},
      {"dangling link", Occupant::DanglingLink, false, kForeign},
      {"absent, replacing", Occupant::Absent, true, std::nullopt},
      {"link to the library folder, replacing", Occupant::LinkToLibrary, true, std::nullopt},
      {"foreign link, replacing", Occupant::ForeignLink, true, std::nullopt},
      {"real folder, replacing", Occupant::RealDir, true, std::nullopt},
      {"dangling link, replacing", Occupant::DanglingLink, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps rows and files of one occupant out of the next.
    DeployWorld w;
    w.add_skill("s1", "demo");
    const stdfs::path target = w.skills / "demo";
    place(w, c.occupant, target);
    const TreeSnapshot before = w.disk();
    const DeploymentOutcome outcome = deploy_one(w, c.replace);
    EXPECT_EQ(outcome.target_kind, records::DeploymentScope::AgentGlobal);
    EXPECT_EQ(outcome.target_instance_id, DeployWorld::kInstanceId);
    EXPECT_EQ(outcome.target_project_root, std::nullopt);
    if (c.refusal) {
      EXPECT_FALSE(outcome.success);
      EXPECT_EQ(outcome.error, std::string(*c.refusal));
      // A refused outcome still names its instance, but its deployment id and target path stay
      // empty, so a caller has to look at success first.
      EXPECT_EQ(outcome.deployment_id, "");
      EXPECT_EQ(outcome.target_path, "");
      EXPECT_EQ(w.disk(), before);
      EXPECT_TRUE(w.rows_of("s1").empty());
      continue;
    }
    ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.target_path, target.string());
    // A link appears in a snapshot as a single entry with an empty relative name. This one
    // comparison therefore shows both that the target is a link and where it leads.
    EXPECT_EQ(snapshot_tree(target),
              (TreeSnapshot{{"", "link " + w.skill_folder("demo").string()}}));
    // Nothing with the hidden working prefix may remain beside the target after a success.
    EXPECT_TRUE(names_with_prefix(w.skills, ".velmor-").empty());
    EXPECT_EQ(snapshot_tree(w.elsewhere).size(), 2u);  // what a foreign link led to stays
    const auto rows = w.rows_of("s1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, outcome.deployment_id);
    EXPECT_EQ(rows[0].target_path, target.string());
    EXPECT_EQ(rows[0].scope, records::DeploymentScope::AgentGlobal);
    EXPECT_EQ(rows[0].agent_instance_id, DeployWorld::kInstanceId);
    EXPECT_EQ(rows[0].tool_type, "claude-code");
    EXPECT_EQ(rows[0].mode, DeploymentMode::Symlink);
    // The hash of the library folder is recorded for a link as well, although no files were
    // copied.
    EXPECT_EQ(rows[0].deployed_hash, DeployWorld::hash_of(w.skill_folder("demo")));
    EXPECT_EQ(rows[0].health_status, DeploymentHealth::Ok);
    EXPECT_EQ(rows[0].fallback_reason, std::nullopt);
    EXPECT_EQ(rows[0].last_error, std::nullopt);
    // The three times have to be identical, and the "+00:00" ending fixes them to the UTC form.
    EXPECT_EQ(rows[0].created_at, rows[0].updated_at);
    EXPECT_EQ(rows[0].created_at, rows[0].last_checked_at);
    EXPECT_TRUE(rows[0].created_at.ends_with("+00:00"));
  }
}

TEST(AgentDeployTest, ARealFileIsNeverReplacedEvenWhenAllowed) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  place(w, Occupant::RealFile, w.skills / "demo");
  const TreeSnapshot before = w.disk();
  const DeploymentOutcome outcome = deploy_one(w, true);
  EXPECT_FALSE(outcome.success);
  // Only the presence of an error is checked here, not its text; what matters is that the file and
  // the rows stay as they were.
  EXPECT_TRUE(outcome.error.has_value());
  EXPECT_EQ(w.disk(), before);
  EXPECT_TRUE(w.rows_of("s1").empty());
}

TEST(AgentDeployTest, AnotherSkillsDeploymentIsACollisionUnlessReplacing) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replacing" : "not replacing");
    DeployWorld w;
    w.add_skill("s1", "demo");
    // "team/demo" and "demo" share their last segment, so both skills claim the same folder name
    // in the agent's skills folder.
    w.add_skill("other", "team/demo");
    const stdfs::path target = w.skills / "demo";
    make_link(w.skill_folder("team/demo"), target);
    // The row is filed under agent:9 while the deployment goes to kInstanceId, so the collision
    // has to be found through the target path.
    w.add_row(w.agent_row("d-other", "other", target, DeploymentMode::Symlink, "agent:9"));
    const TreeSnapshot before = w.disk();
    const auto rows_before = w.rows();

    const DeploymentOutcome outcome = deploy_one(w, replace);
    if (!replace) {
      EXPECT_FALSE(outcome.success);
      // The error ends with the id of the skill that holds the target, here "other".
      EXPECT_EQ(outcome.error, "install-collision:other");
      EXPECT_EQ(w.disk(), before);
      EXPECT_EQ(w.rows(), rows_before);
      continue;
    }
    ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
    EXPECT_EQ(snapshot_tree(target),
              (TreeSnapshot{{"", "link " + w.skill_folder("demo").string()}}));
    // Replacing has to remove the other skill's row together with its link, or two rows would
    // claim one target.
    EXPECT_TRUE(w.rows_of("other").empty());
    ASSERT_EQ(w.rows_of("s1").size(), 1u);
    EXPECT_EQ(snapshot_tree(w.skill_folder("team/demo")).size(), 4u);  // the other skill's folder
  }
}

TEST(AgentDeployTest, WithoutLinksTheFolderIsCopiedAndTheReasonKept) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  // Making symlinks fail with EPERM drives the deployment through its fallbacks: a junction is
  // tried next and fails with ENOTSUP, then the folder is copied. The stored reason names both
  // failures in that order.
  w.links.symlink_error = EPERM;
  const DeploymentOutcome outcome = deploy_one(w);
  ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
  EXPECT_EQ(snapshot_tree(w.skills / "demo"), snapshot_tree(w.skill_folder("demo")));
  const auto rows = w.rows_of("s1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mode, DeploymentMode::Copy);
  EXPECT_EQ(rows[0].fallback_reason, "symlink_failed: " + std::string(std::strerror(EPERM)) +
                                         "; junction_failed: " + std::strerror(ENOTSUP));
  EXPECT_EQ(rows[0].deployed_hash, DeployWorld::hash_of(w.skill_folder("demo")));
}

TEST(AgentDeployTest, ASpaceSkillDeploysUnderItsLastSegment) {
  DeployWorld w;
  // The stored path has three segments but only "report-writer" becomes the folder name, while the
  // link still leads to the full path in the library.
  w.add_skill("s1", ".spaces/team1/report-writer");
  auto outcomes = deploy(w, "s1", ".spaces/team1/report-writer", {DeployWorld::kInstanceId}, false);
  ASSERT_TRUE(outcomes) << outcomes.error().text;
  ASSERT_TRUE((*outcomes)[0].success) << (*outcomes)[0].error.value_or("");
  EXPECT_EQ((*outcomes)[0].target_path, (w.skills / "report-writer").string());
  EXPECT_EQ(snapshot_tree(w.skills / "report-writer"),
            (TreeSnapshot{{"", "link " + w.skill_folder(".spaces/team1/report-writer").string()}}));
}

TEST(AgentDeployTest, InstanceProblemsFailOnlyTheirTarget) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  records::AgentInstance config_only;
  config_only.instance_id = "agent:config-only";
  config_only.tool_type = "codex";
  // This instance has a config folder but no skill folders, so its target falls back to "skills"
  // below the config folder. The instance after it has neither and cannot be deployed to.
  config_only.config_dir = (w.home.root() / "codex-home").string();
  records::AgentInstance nothing;
  nothing.instance_id = "agent:nothing";
  nothing.tool_type = "gemini-cli";
  w.instances.push_back(config_only);
  w.instances.push_back(nothing);

  // The two failing ids come first, so the later successes show that the loop goes on after an
  // error. Outcomes keep the order of the ids, which the indexes below rely on.
  auto outcomes = deploy(w, "s1", "demo",
                         {"agent:unknown", "agent:nothing", "agent:config-only", "agent:1"}, false);
  ASSERT_TRUE(outcomes) << outcomes.error().text;
  ASSERT_EQ(outcomes->size(), 4u);
  EXPECT_EQ((*outcomes)[0].error, "未检测到智能体实例: agent:unknown");
  EXPECT_EQ((*outcomes)[1].error, "智能体 gemini-cli 没有可用的技能目录");
  // No skills folder yet: neither link can be made there, so the skill is copied into a new one.
  ASSERT_TRUE((*outcomes)[2].success) << (*outcomes)[2].error.value_or("");
  EXPECT_EQ((*outcomes)[2].target_path,
            (w.home.root() / "codex-home" / "skills" / "demo").string());
  EXPECT_TRUE((*outcomes)[3].success);
  EXPECT_EQ((*outcomes)[3].target_instance_id, "agent:1");
  // Four targets were asked for, but only the two that succeeded leave a row.
  EXPECT_EQ(w.rows_of("s1").size(), 2u);
}

TEST(AgentDeployTest, ASkillsFolderInsideTheLibraryFolderIsRefused) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  // The target would be demo/skills/demo inside the skill's own library folder, so a copy would
  // keep copying into itself. Replacing is allowed in the call below to show that it does not lift
  // this refusal.
  const stdfs::path inside = w.skill_folder("demo") / "skills";
  stdfs::create_directories(inside);
  w.instances[0].skill_dirs = {inside.string()};
  const TreeSnapshot before = w.disk();
  const DeploymentOutcome outcome = deploy_one(w, true);
  EXPECT_FALSE(outcome.success);
  EXPECT_TRUE(outcome.error.value_or("").ends_with("内部，拒绝操作以避免无限递归"))
      << outcome.error.value_or("");
  EXPECT_EQ(w.disk(), before);
  EXPECT_TRUE(w.rows_of("s1").empty());
}

TEST(AgentDeployTest, WholeCallFailures) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  // A bad path fails the whole call with an error and no list of outcomes. An empty list of ids,
  // in contrast, is a success with no outcomes.
  auto bad = deploy(w, "s1", "../demo", {DeployWorld::kInstanceId}, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "非法 rel_path: ../demo");
  auto none = deploy(w, "s1", "demo", {}, false);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(AgentDeployTest, AnExistingLinkDeploymentOnlyHasItsHealthRecorded) {
  // The row d1 already exists in each case, so the call only checks the link again. Success means
  // that the check was carried out, not that the link is intact: a deleted link still gives
  // success, with TargetMissing as the recorded health.
  struct Case {
    const char* name;
    Occupant occupant;
    DeploymentHealth want;
  } const cases[] = {
      {"link in place", Occupant::LinkToLibrary, DeploymentHealth::Ok},
      {"link deleted", Occupant::Absent, DeploymentHealth::TargetMissing},
      {"link elsewhere", Occupant::ForeignLink, DeploymentHealth::LinkBroken},
      {"replaced by a folder", Occupant::RealDir, DeploymentHealth::LinkReplaced},
      {"replaced by a file", Occupant::RealFile, DeploymentHealth::LinkReplaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeployWorld w;
    w.add_skill("s1", "demo");
    const stdfs::path target = w.skills / "demo";
    place(w, c.occupant, target);
    w.add_row(w.agent_row("d1", "s1", target, DeploymentMode::Symlink));
    const TreeSnapshot before = w.disk();
    const DeploymentOutcome outcome = deploy_one(w);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.deployment_id, "d1");
    EXPECT_EQ(outcome.target_path, target.string());
    EXPECT_EQ(w.disk(), before);  // nothing re-created, nothing removed
    const auto rows = w.rows_of("s1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].health_status, c.want);
    // The hash keeps the value the row was added with, as checking a link does not deploy
    // anything.
    EXPECT_EQ(rows[0].deployed_hash, "deployed-hash");
    // A health that did not change is not written: the row keeps its times.
    const bool written = c.want != DeploymentHealth::Ok;
    EXPECT_EQ(rows[0].updated_at != "2024-05-01T08:30:00+00:00", written);
  }
}

// Starts each test with a copy deployment that is unmodified but marked as behind. The refresh
// compares the copy with the hash in its row: an equal copy may be rewritten from the library, a
// different one holds the user's changes and has to be left alone.
class CopyRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.add_skill("s1", "demo");
    write_file(target / "SKILL.md", "# skill");
    write_file(target / "scripts" / "run.sh", "#!/bin/sh\necho s1\n", 0755);
    auto row = w.agent_row("d1", "s1", target, DeploymentMode::Copy);
    // Taken after both files are written, so the copy counts as untouched until a test edits it.
    row.deployed_hash = DeployWorld::hash_of(target);
    // Starting from Behind makes the change to Ok visible after a refresh.
    row.health_status = DeploymentHealth::Behind;
    w.add_row(row);
  }
  DeployWorld w;
  // The initializer reads w.skills, so w has to be declared first.
  stdfs::path target = w.skills / "demo";
};

TEST_F(CopyRefreshTest, TheCopyIsRewrittenFromTheLibrary) {
  // Only the library moves ahead. The copy still matches its recorded hash, so it may be
  // overwritten without replacing being allowed.
  write_file(w.skill_folder("demo") / "notes.md", "new in the library");
  const DeploymentOutcome outcome = deploy_one(w);
  ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
  EXPECT_EQ(outcome.deployment_id, "d1");
  EXPECT_EQ(snapshot_tree(target), snapshot_tree(w.skill_folder("demo")));
  const auto rows = w.rows_of("s1");
  EXPECT_EQ(rows[0].health_status, DeploymentHealth::Ok);
  EXPECT_EQ(rows[0].deployed_hash, DeployWorld::hash_of(w.skill_folder("demo")));
  EXPECT_TRUE(names_with_prefix(w.skills, ".velmor-").empty());
  EXPECT_TRUE(w.announced(target / "notes.md"));
}

TEST_F(CopyRefreshTest, ADeletedCopyIsWrittenAgain) {
  // A missing copy holds no changes to lose, so it is written again, unlike a deleted link, which
  // only has its health recorded.
  stdfs::remove_all(target);
  const DeploymentOutcome outcome = deploy_one(w);
  ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
  EXPECT_EQ(snapshot_tree(target), snapshot_tree(w.skill_folder("demo")));
}

TEST_F(CopyRefreshTest, ACopyWithChangesOfItsOwnIsNeverOverwritten) {
  struct Case {
    const char* name;
    bool library_changed;
  } const cases[] = {{"only the copy changed", false}, {"both changed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rounds share one world: the refusal in the first leaves the edited copy in place, and
    // the second adds a library change on top. The changed copy alone is enough for the refusal.
    write_file(target / "mine.md", "the user's edit");
    if (c.library_changed) write_file(w.skill_folder("demo") / "notes.md", "library edit");
    const TreeSnapshot before = w.disk();
    const DeploymentOutcome outcome = deploy_one(w);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error, std::string(kModified));
    EXPECT_EQ(w.disk(), before);
  }
}

TEST_F(CopyRefreshTest, ACopyTurnedIntoALinkOrFileIsRefused) {
  for (const Occupant occupant : {Occupant::ForeignLink, Occupant::RealFile}) {
    // Clears the target for each round; for a link, remove_all deletes the link itself and not the
    // folder it leads to.
    stdfs::remove_all(target);
    place(w, occupant, target);
    const TreeSnapshot before = w.disk();
    const DeploymentOutcome outcome = deploy_one(w);
    EXPECT_EQ(outcome.error, std::string(occupant == Occupant::RealFile ? kRealFile : kForeign));
    EXPECT_EQ(w.disk(), before);
  }
}

TEST_F(CopyRefreshTest, ARowThatCannotBeWrittenPutsTheOldCopyBack) {
  write_file(w.skill_folder("demo") / "notes.md", "new in the library");
  // Set after SetUp has inserted the row, so only the update made by the refresh fails. The disk
  // has to return to the old copy, or the row would describe content that is no longer there.
  w.fail_statements("UPDATE ON skill_deployments");
  const TreeSnapshot before = w.disk();
  const auto rows_before = w.rows();
  const DeploymentOutcome outcome = deploy_one(w);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(w.disk(), before);
  EXPECT_EQ(w.rows(), rows_before);
}

TEST(AgentDeployTest, ARowThatCannotBeWrittenPutsTheOldTargetBack) {
  for (const Occupant occupant : {Occupant::Absent, Occupant::RealDir, Occupant::ForeignLink}) {
    DeployWorld w;
    w.add_skill("s1", "demo");
    place(w, occupant, w.skills / "demo");
    // A new deployment inserts its row, so the insert is what fails here. The occupants cover
    // putting back nothing, a folder and a link.
    w.fail_statements("INSERT ON skill_deployments");
    const TreeSnapshot before = w.disk();
    const DeploymentOutcome outcome = deploy_one(w, true);
    EXPECT_FALSE(outcome.success);
    // The injected text proves that the failure came from the database and not from an earlier
    // refusal, which would also leave the disk unchanged.
    EXPECT_NE(outcome.error.value_or("").find("injected failure"), std::string::npos);
    EXPECT_EQ(w.disk(), before);
  }
}

TEST(AgentDeployTest, TheSkillsFolderIsAnnouncedBeforeANewDeployment) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  EXPECT_TRUE(deploy_one(w).success);
  EXPECT_TRUE(w.announced(w.skills / "demo" / "SKILL.md"));
  // Nothing named "another" is ever created, so the announcement has to cover the skills folder as
  // a whole and not just the new target. The library folder must not be covered by it.
  EXPECT_TRUE(w.announced(w.skills / "another"));
  EXPECT_FALSE(w.announced(w.library / "demo"));
}

// Replacing a real folder held by another skill's row, as a link and as the fallback copy: after
// a fault at any file-system call the target and the rows are exactly as before, or the new
// deployment stands with this skill's row alone (a hidden sibling may then keep the old folder,
// but the old folder is never lost).
TEST(AgentDeployTest, FaultSweepOfReplacingAnotherSkillsFolder) {
  for (const bool links_fail : {false, true}) {
    SCOPED_TRACE(links_fail ? "copy" : "link");
    testing::sweep_faults([links_fail](FaultyFileOps& ops) {
      // The world is built inside the callback, so each run of the sweep starts from the same disk
      // and rows whatever the previous fault left behind.
      DeployWorld w;
      if (links_fail) w.links.symlink_error = EPERM;
      w.add_skill("s1", "demo");
      w.add_skill("other", "other");
      const stdfs::path target = w.skills / "demo";
      // The text differs from the library's, so a target that was put back can be told from a new
      // copy.
      write_file(target / "SKILL.md", "the other skill's copy");
      w.add_row(w.agent_row("d-other", "other", target, DeploymentMode::Copy, "agent:9"));
      const TreeSnapshot old_target = snapshot_tree(target);
      const TreeSnapshot before = w.disk();
      const auto rows_before = w.rows();

      // Only the deployment gets the faulty operations; the setup above does not use them and
      // cannot be hit by the fault.
      const DeploymentOutcome outcome = deploy_one(w, true, ops);
      // A reported failure promises a full return: disk and rows both have to equal their state
      // before the call, with no hidden sibling left over.
      if (!outcome.success) {
        EXPECT_EQ(w.disk(), before);
        EXPECT_EQ(w.rows(), rows_before);
        return;
      }
      if (links_fail) {
        EXPECT_EQ(snapshot_tree(target), snapshot_tree(w.skill_folder("demo")));
      } else {
        EXPECT_EQ(snapshot_tree(target),
                  (TreeSnapshot{{"", "link " + w.skill_folder("demo").string()}}));
      }
      EXPECT_TRUE(w.rows_of("other").empty());
      EXPECT_EQ(w.rows_of("s1").size(), 1u);
      // A success may leave the set-aside folder behind if removing it failed. Such a leftover has
      // to hold the complete old content, so a half-deleted one fails the comparison.
      for (const std::string& left : names_with_prefix(w.skills, ".velmor-replace-")) {
        EXPECT_EQ(snapshot_tree(w.skills / left), old_target);
      }
    });
  }
}

}  // namespace
}  // namespace velmor::deploy
