// Every deploy command that removes the last other copy of some content (the old copy of a target,
// the library's previous folder, the old form of a switched deployment) writes the new content to
// storage first.
#include <gtest/gtest.h>

#include <optional>

#include "deploy/agent_deploy.h"
#include "deploy/mode_switch.h"
#include "deploy/project_copy_world.h"
#include "deploy/project_divergence.h"
#include "deploy/project_pull.h"
#include "deploy/project_push.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/sync_order.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using testing::Edited;
using testing::FaultyFileOps;
using testing::ProjectCopyWorld;

// What a command must have synced, and the entry whose removal must come after.
struct Expected {
  // The world that produced these paths is a local of the run function and is gone when the test
  // body compares. They are therefore matched against the calls recorded by FaultyFileOps, not
  // looked up on disk.
  stdfs::path content;
  std::string removed_prefix;
};

// `run` is a plain function pointer, so the lambdas in the table cannot capture; each builds its
// own world and receives only the recording file operations.
struct Case {
  const char* name;
  Expected (*run)(FaultyFileOps&);
};

// A set `action` decides the command and `pull` is then not consulted in the call. Without one,
// `pull` chooses between pulling and pushing. `edited` says which side was changed beforehand, so
// that the command has something to carry over.
Expected on_project_copy(FaultyFileOps& ops, Edited edited, std::optional<ProjectDivergenceAction> action,
                         bool pull) {
  ProjectCopyWorld p;
  p.edit(edited);
  DeployEnv env = p.w.env(ops);
  Result<records::ProjectDeploymentResult> done =
      action ? resolve_divergence(env, "s1", p.project.string(), *action)
      : pull ? pull_project_copy(env, "s1", p.project.string())
             : push_project_copy(env, "s1", p.project.string());
  EXPECT_TRUE(done) << done.error().text;
  // The content to be synced is on the side being overwritten. Pull and KeepTarget replace the
  // library folder with the project's copy, so they name p.folder(); push and UseLibrary replace
  // the project's copy.
  if (pull) return {p.folder(), ".velmor-project-snapshot-"};
  if (action == ProjectDivergenceAction::KeepTarget) {
    return {p.folder(), ".velmor-divergence-snapshot-"};
  }
  return {p.copy, ".velmor-copy-backup-"};
}

// Starts with the target in the `from` form and switches it to the other one. In both directions
// the new form appears at the target itself, while the old one is removed under a name starting
// with ".velmor-switch-".
Expected switched(FaultyFileOps& ops, DeploymentMode from) {
  testing::DeployWorld w;
  w.add_skill("s1", "demo");
  const stdfs::path target = w.skills / "demo";
  if (from == DeploymentMode::Copy) {
    stdfs::copy(w.skill_folder("demo"), target, stdfs::copy_options::recursive);
  } else {
    testing::make_link(w.skill_folder("demo"), target);
  }
  w.add_row(w.agent_row("d1", "s1", target, from));
  DeployEnv env = w.env(ops);
  const DeploymentMode to = from == DeploymentMode::Copy ? DeploymentMode::Symlink
                                                         : DeploymentMode::Copy;
  auto done = apply_mode_switch(env, "s1", "d1", to);
  EXPECT_TRUE(done) << done.error().text;
  return {target, ".velmor-switch-"};
}

// The names become parts of the test names, for which GoogleTest accepts only letters, digits and
// underscores, and they must be unique.
const Case kCases[] = {
    {"Push", [](FaultyFileOps& ops) { return on_project_copy(ops, Edited::Library, {}, false); }},
    {"Pull", [](FaultyFileOps& ops) { return on_project_copy(ops, Edited::Copy, {}, true); }},
    {"DivergenceUseLibrary",
     [](FaultyFileOps& ops) {
       return on_project_copy(ops, Edited::Both, ProjectDivergenceAction::UseLibrary, false);
     }},
    {"DivergenceKeepTarget",
     [](FaultyFileOps& ops) {
       return on_project_copy(ops, Edited::Both, ProjectDivergenceAction::KeepTarget, false);
     }},
    {"CopyRefresh",
     [](FaultyFileOps& ops) {
       testing::DeployWorld w;
       w.add_skill("s1", "demo");
       const stdfs::path target = w.skills / "demo";
       // These two files repeat what add_skill writes for "s1", and the row gets this folder's
       // real hash, so the copy counts as unmodified since deployment. Adding notes.md to the
       // library afterwards makes it outdated, which gives the deploy below a reason to replace
       // it.
       testing::write_file(target / "SKILL.md", "# skill");
       testing::write_file(target / "scripts" / "run.sh", "#!/bin/sh\necho s1\n", 0755);
       auto row = w.agent_row("d1", "s1", target, DeploymentMode::Copy);
       row.deployed_hash = testing::DeployWorld::hash_of(target);
       w.add_row(row);
       testing::write_file(w.skill_folder("demo") / "notes.md", "new in the library");
       DeployEnv env = w.env(ops);
       const std::vector<std::string> ids = {testing::DeployWorld::kInstanceId};
       auto done = deploy_to_agent_instances(env, "s1", "demo", ids, false, w.instances);
       // Success is reported per instance, so a returned value alone does not show that the copy
       // was refreshed.
       EXPECT_TRUE(done && done->size() == 1 && (*done)[0].success);
       return Expected{target, ".velmor-replace-"};
     }},
    {"SwitchToALink", [](FaultyFileOps& ops) { return switched(ops, DeploymentMode::Copy); }},
    {"SwitchToACopy", [](FaultyFileOps& ops) { return switched(ops, DeploymentMode::Symlink); }},
};

class DurableOrderTest : public ::testing::TestWithParam<Case> {};

// The run must finish first, as the order is judged from the complete record of calls. The removed
// entry is recognised by the start of its name.
TEST_P(DurableOrderTest, TheNewContentIsSyncedBeforeTheLastOtherCopyGoes) {
  FaultyFileOps ops;
  const Expected expected = GetParam().run(ops);
  testing::expect_synced_before_removal(ops, expected.content,
                                        testing::named_with(expected.removed_prefix));
}

INSTANTIATE_TEST_SUITE_P(Commands, DurableOrderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor::deploy
