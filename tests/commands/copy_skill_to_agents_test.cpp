// copy_skill_to_agents through the headless host: its arguments, its answer and its failures,
// and a source whose SKILL.md is a link.
#include <gtest/gtest.h>

#include "scan/scan_fixture.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::TempHome;
using testing::write_skill;

TEST(CopySkillToAgentsCommandTest, CopiesAndReportsPerInstance) {
  TempHome home;
  // The agent's folder exists before the host starts, so the claude-code instance can be detected,
  // while no instance answers to the id "nobody".
  stdfs::create_directories(home.home() / ".claude" / "skills");
  write_skill(home.root() / "work" / "pdf");
  auto env = home.environment();
  env["PATH"] = (home.root() / "no-programs").string();
  HeadlessProcess host(env);
  // An instance id is the agent's name, a colon and the agent's own folder, here the path of
  // .claude and not of the skills folder below it.
  const std::string claude = "claude-code:" + (home.home() / ".claude").string();
  const std::string target = (home.home() / ".claude" / "skills" / "pdf").string();
  const json args = {{"sourcePath", (home.root() / "work" / "pdf").string()},
                     {"agentInstanceIds", {claude, "nobody"}}};
  // One unknown instance does not fail the call: the copy that worked is listed under copied, the
  // other target under errors, and the answer is still ok.
  EXPECT_EQ(host.call("copy_skill_to_agents", args)["ok"],
            json({{"copied", {target}}, {"errors", {"智能体未检测到: nobody"}}}));
  EXPECT_TRUE(stdfs::exists(stdfs::path(target) / "SKILL.md"));
  // The same call again finds the folder made by the first one. Now nothing is copied, so the
  // answer turns into an error that joins the failures of both instances in the order they were
  // given.
  EXPECT_EQ(host.call("copy_skill_to_agents", args)["err"],
            "目标已存在同名技能: " + target + "；智能体未检测到: nobody");
  EXPECT_EQ(host.call("copy_skill_to_agents", {{"sourcePath", "/x"}})["err"],
            "invalid args `agentInstanceIds` for command `copy_skill_to_agents`: command "
            "copy_skill_to_agents missing required key agentInstanceIds");
  EXPECT_EQ(host.finish(), 0);
}

// A copy never lacks its SKILL.md: a link to a file of the skill becomes that file, a link out of
// the skill is refused and leaves nothing behind.
TEST(CopySkillToAgentsCommandTest, ALinkedSkillFileIsCopiedOnlyFromInsideTheSkill) {
  TempHome home;
  const stdfs::path skills = home.home() / ".claude" / "skills";
  stdfs::create_directories(skills);
  const stdfs::path inside = home.root() / "work" / "inside";
  testing::write_file(inside / "docs" / "skill.md", "---\nname: inside\n---\n");
  // The link text is relative to the folder that holds the link, so it leads to
  // inside/docs/skill.md and stays within the skill.
  testing::make_link("docs/skill.md", inside / "SKILL.md");
  const stdfs::path outside = home.root() / "work" / "outside";
  testing::write_file(home.root() / "work" / "shared.md", "---\nname: shared\n---\n");
  // Leads to work/shared.md, which exists: the refusal below is therefore about where the link
  // points, not about a dangling link.
  testing::make_link("../shared.md", outside / "SKILL.md");
  testing::write_file(outside / "notes.md", "notes");
  auto env = home.environment();
  env["PATH"] = (home.root() / "no-programs").string();
  HeadlessProcess host(env);
  const std::string claude = "claude-code:" + (home.home() / ".claude").string();
  // Names a single instance per call, so one failed copy leaves nothing copied and its message is
  // the whole error.
  const auto copy = [&](const stdfs::path& source) {
    return host.call("copy_skill_to_agents",
                     {{"sourcePath", source.string()}, {"agentInstanceIds", {claude}}});
  };

  EXPECT_EQ(copy(inside)["ok"],
            json({{"copied", {(skills / "inside").string()}}, {"errors", json::array()}}));
  // A link would appear in the snapshot as a link entry, so equality with the real file shows that
  // the copy holds a regular file with the same content.
  EXPECT_EQ(testing::snapshot_tree(skills / "inside" / "SKILL.md"),
            testing::snapshot_tree(inside / "docs" / "skill.md"));
  // The message gives the source in its canonical form but the target as it was built, which
  // matters when the temp folder is itself reached through a link.
  EXPECT_EQ(copy(outside)["err"],
            "无法将技能目录 " + stdfs::canonical(outside).string() + " 复制到 " +
                (skills / "outside").string() +
                ": SKILL.md 是链接，但未指向技能目录内的普通文件，无法复制: " +
                (stdfs::canonical(outside) / "SKILL.md").string());
  // symlink_status does not follow links, so even a dangling link left at the target would be
  // noticed here.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(skills / "outside")));
  // Checked after one successful and one refused copy, so neither may leave a working entry with
  // this prefix beside the skills.
  EXPECT_TRUE(testing::names_with_prefix(skills, ".velmor-").empty());
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
