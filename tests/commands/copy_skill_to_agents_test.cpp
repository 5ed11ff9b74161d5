// copy_skill_to_agents through the headless host: its arguments, its answer and its failure.
#include <gtest/gtest.h>

#include "scan/scan_fixture.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::TempHome;
using testing::write_skill;

TEST(CopySkillToAgentsCommandTest, CopiesAndReportsPerInstance) {
  TempHome home;
  stdfs::create_directories(home.home() / ".claude" / "skills");
  write_skill(home.root() / "work" / "pdf");
  auto env = home.environment();
  env["PATH"] = (home.root() / "no-programs").string();
  HeadlessProcess host(env);
  const std::string claude = "claude-code:" + (home.home() / ".claude").string();
  const std::string target = (home.home() / ".claude" / "skills" / "pdf").string();
  const json args = {{"sourcePath", (home.root() / "work" / "pdf").string()},
                     {"agentInstanceIds", {claude, "nobody"}}};
  EXPECT_EQ(host.call("copy_skill_to_agents", args)["ok"],
            json({{"copied", {target}}, {"errors", {"智能体未检测到: nobody"}}}));
  EXPECT_TRUE(stdfs::exists(stdfs::path(target) / "SKILL.md"));
  EXPECT_EQ(host.call("copy_skill_to_agents", args)["err"],
            "目标已存在同名技能: " + target + "；智能体未检测到: nobody");
  EXPECT_EQ(host.call("copy_skill_to_agents", {{"sourcePath", "/x"}})["err"],
            "invalid args `agentInstanceIds` for command `copy_skill_to_agents`: command "
            "copy_skill_to_agents missing required key agentInstanceIds");
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
