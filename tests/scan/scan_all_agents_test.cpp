// The whole scan over a fake home: agents, skills of every instance, project sources and the
// orders of the result.
#include "scan/scan_all_agents.h"

#include <gtest/gtest.h>

#include "agents/fake_programs.h"
#include "scan/scan_fixture.h"
#include "support/fixture_tree.h"

namespace velmor::scan {
namespace {

namespace stdfs = std::filesystem;
using testing::issue_lines;
using testing::make_link;
using testing::skill_paths;
using testing::TempDir;
using testing::write_file;
using testing::write_program;
using testing::write_skill;
using Texts = std::vector<std::string>;

// Builds a small file tree in a temporary folder, runs the whole scan over it and compares agents,
// skills and issues with expected lists. Each test lays out its files and may change env before it
// calls scan, because the detection context is made anew from home and env in that call. The tests
// depend on list order, so names and paths are chosen to decide each tie.
class ScanAllAgentsTest : public ::testing::Test {
 protected:
  records::ScanResult scan(const std::vector<records::ScanSource>& sources) {
    agents::DetectionContext context = testing::fake_context(home, env);
    // Sets the limit for probing programs to 1.5 seconds for these tests.
    context.probe_limits.time_limit = std::chrono::milliseconds(1500);
    return scan_all_agents(sources, library, context);
  }
  // Resolves links and needs an existing path, as canonical throws otherwise. Expected texts for
  // missing targets are therefore joined by hand from a resolved parent.
  std::string real(const stdfs::path& path) const { return stdfs::canonical(path).string(); }

  // Must stay the first member: home, library and env are built from it in declaration order.
  TempDir dir;
  stdfs::path home = dir / "home";
  stdfs::path library = dir / "library";
  // The search path names just the test's own bin folder, so programs of the real machine stay out
  // of it.
  std::map<std::string, std::string> env{{"PATH", (dir / "bin").string()}};
};

TEST_F(ScanAllAgentsTest, AgentsSkillsAndIssuesInTheirOrders) {
  // Three skills share the name same, which leaves their order to the agent type: claude-code,
  // codex, cursor. The one named alpha comes before them although its folder is z.
  write_skill(home / ".codex" / "skills" / "b", "---\nname: same\n---\n");
  write_skill(home / ".claude" / "skills" / "a", "---\nname: same\n---\n");
  write_skill(home / ".claude" / "skills" / "z", "---\nname: alpha\n---\n");
  make_link(dir / "nowhere", home / ".claude" / "skills" / "broken");  // agent issues are dropped
  stdfs::create_directories(home / ".gemini");                         // no skills folder
  write_program(dir / "bin" / "kimi", "echo 1.0");                     // a default instance
  write_skill(dir / "proj" / ".cursor" / "p", "---\nname: same\n---\n");
  make_link(dir / "nowhere", dir / "proj" / "broken");
  write_file(dir / "a-file", "");

  const records::ScanResult result =
      scan({{(dir / "missing").string()}, {(dir / "proj").string()}, {(dir / "a-file").string()}});

  Texts agents;
  for (const auto& agent : result.agents) agents.push_back(agent.instance_id);
  EXPECT_EQ(agents, (Texts{"claude-code:" + (home / ".claude").string(),
                           "codex:" + (home / ".codex").string(),
                           "gemini-cli:" + (home / ".gemini").string(), "kimi:default"}));
  // By name, then agentToolType, then path.
  EXPECT_EQ(skill_paths(result.skills),
            (Texts{real(home / ".claude" / "skills" / "z"), real(home / ".claude" / "skills" / "a"),
                   real(home / ".codex" / "skills" / "b"), real(dir / "proj" / ".cursor" / "p")}));
  // A project skill can carry an agent type that has no instance in the result, as no cursor agent
  // was found here.
  EXPECT_EQ(result.skills[3].agent_tool_type, "cursor");
  EXPECT_EQ(result.skills[3].project_root, real(dir / "proj"));
  // Only project issues, in the order they were met.
  EXPECT_EQ(issue_lines(result.issues), (Texts{"unreadable_directory " + (dir / "missing").string(),
                                               "unreadable_skill " + real(dir / "proj") + "/broken",
                                               "unreadable_directory " + real(dir / "a-file")}));
}

TEST_F(ScanAllAgentsTest, TwoInstancesListingOneFolderBothReportIt) {
  write_skill(home / ".claude" / "skills" / "s");
  // The same folder is now reachable as the default under home and through the alias set in the
  // environment. The two paths differ, so two agents are found, and their skill isn't merged into
  // one entry.
  make_link(home / ".claude", dir / "claude-alias");
  env["CLAUDE_CONFIG_DIR"] = (dir / "claude-alias").string();
  const records::ScanResult result = scan({});
  ASSERT_EQ(result.agents.size(), 2u);
  EXPECT_EQ(skill_paths(result.skills), (Texts{real(home / ".claude" / "skills" / "s"),
                                               real(home / ".claude" / "skills" / "s")}));
  EXPECT_TRUE(result.issues.empty());
}

TEST_F(ScanAllAgentsTest, ProjectsDoNotFollowLibraryLinks) {
  write_skill(library / "lib-skill");
  // The same library skill is linked from an agent's folder and from a project. The first link is
  // followed and recorded as library_link, the second is reported as leading outside the root.
  make_link(library / "lib-skill", home / ".claude" / "skills" / "via-agent");
  make_link(library / "lib-skill", dir / "proj" / "via-project");
  const records::ScanResult result = scan({{(dir / "proj").string()}});
  // Stops the test unless there is exactly one skill, as the next line reads the first.
  ASSERT_EQ(result.skills.size(), 1u);
  EXPECT_EQ(result.skills[0].library_link, real(library / "lib-skill"));
  EXPECT_EQ(issue_lines(result.issues),
            Texts{"link_outside_root " + real(dir / "proj") + "/via-project"});
}

TEST_F(ScanAllAgentsTest, NothingFound) {
  // The test creates no home, library or bin folder, and their absence must not turn into issues.
  const records::ScanResult result = scan({});
  EXPECT_TRUE(result.agents.empty());
  EXPECT_TRUE(result.skills.empty());
  EXPECT_TRUE(result.issues.empty());
}

}  // namespace
}  // namespace velmor::scan
