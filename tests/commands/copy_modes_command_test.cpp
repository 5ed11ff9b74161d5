// Every copy of a skill made by a command keeps each file's permissions, so that a private file
// stays private and a script stays runnable wherever the skill is copied: deploys into a project,
// pushes and pulls of a project copy, a link switched to a copy, and a skill taken in from a
// project. Checked on disk after each command of the headless host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands/headless_library.h"
#include "db/scan_state_rows.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::snapshot_tree;
using testing::write_file;

// Files whose permissions the default 0644/0755 would get wrong.
void write_private_files(const stdfs::path& skill) {
  write_file(skill / "secret.env", "TOKEN=1\n", 0600);
  write_file(skill / "bin" / "run.sh", "#!/bin/sh\n", 0750);
  write_file(skill / "notes.md", "read only\n", 0444);
}

class CopyModesCommandTest : public testing::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    HeadlessLibraryTest::SetUp();
    write_private_files(library / "demo");
    add_skill("s1", "demo");
  }
  json project_call(const std::string& command) {
    return host->call(command, {{"librarySkillId", "s1"}, {"projectRoot", project.string()}});
  }

  stdfs::path folder = library / "demo";
  stdfs::path copy = project / ".agents" / "skills" / "demo";
};

TEST_F(CopyModesCommandTest, ProjectCopiesKeepModesThroughDeployPushAndPull) {
  start_host();
  const json deployed = deploy("s1", json::array(), {project.string()});
  ASSERT_EQ(deployed["ok"][0]["success"], true) << deployed.dump();
  EXPECT_EQ(snapshot_tree(copy), snapshot_tree(folder));

  // A copy whose unchanged file has other permissions than the library's gets the library's: a
  // second name for the old file would keep them.
  ASSERT_EQ(::chmod((copy / "secret.env").c_str(), 0644), 0);
  write_file(folder / "SKILL.md", "---\nname: s1\n---\nlibrary edit\n");
  const json pushed = project_call("push_project_deployment");
  ASSERT_TRUE(pushed.contains("ok")) << pushed.dump();
  EXPECT_EQ(snapshot_tree(copy), snapshot_tree(folder));

  write_file(copy / "SKILL.md", "---\nname: s1\n---\nproject edit\n");
  write_file(copy / "new.key", "key\n", 0600);
  ASSERT_EQ(::chmod((copy / "bin" / "run.sh").c_str(), 0700), 0);
  const json pulled = project_call("pull_project_deployment");
  ASSERT_TRUE(pulled.contains("ok")) << pulled.dump();
  EXPECT_EQ(snapshot_tree(folder), snapshot_tree(copy));
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(CopyModesCommandTest, ALinkSwitchedToACopyKeepsModes) {
  start_host();
  const json deployed = deploy("s1", {instance}, json::array());
  ASSERT_EQ(deployed["ok"][0]["success"], true) << deployed.dump();
  const json switched =
      host->call("switch_deployment_mode", {{"librarySkillId", "s1"},
                                            {"deploymentId", deployed["ok"][0]["deploymentId"]},
                                            {"mode", "copy"}});
  ASSERT_TRUE(switched.contains("ok")) << switched.dump();
  ASSERT_TRUE(stdfs::is_directory(stdfs::symlink_status(skills / "demo")));
  EXPECT_EQ(snapshot_tree(skills / "demo"), snapshot_tree(folder));
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(CopyModesCommandTest, ASkillTakenInFromAProjectKeepsModes) {
  const stdfs::path place = project / ".agents" / "skills" / "report";
  write_file(place / "SKILL.md", "---\nname: report\n---\n");
  write_private_files(place);
  ASSERT_TRUE(db::write_skill_scan_state(*connection, {}, {place.string()}));
  start_host();
  const json ingested = host->call("ingest_skill_into_library",
                                   {{"paths", {place.string()}},
                                    {"projectRoots", {{place.string(), project.string()}}},
                                    {"workspaceId", "ws1"}});
  ASSERT_TRUE(ingested.contains("ok")) << ingested.dump();
  const stdfs::path taken_in = ingested["ok"]["libraryPath"].get<std::string>();
  EXPECT_EQ(snapshot_tree(taken_in), snapshot_tree(place));
  EXPECT_EQ(host->finish(), 0);
}

}  // namespace
}  // namespace velmor
