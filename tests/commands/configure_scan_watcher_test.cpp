// The scan-folder watcher through the headless host: the count it answers, the event lines it
// writes, and its argument checks.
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
using testing::write_file;
using testing::write_skill;

// Points PATH at a folder that these tests never create, so no program can be found by name and
// the expected counts do not depend on what is installed on the machine.
std::map<std::string, std::string> without_agent_programs(const TempHome& home) {
  auto env = home.environment();
  env["PATH"] = (home.root() / "no-programs").string();
  return env;
}

class ConfigureScanWatcherTest : public ::testing::Test {
 protected:
  // Runs before a test body starts its host, so the agent's skill folder is already there when the
  // host looks for it.
  void SetUp() override { stdfs::create_directories(skills); }

  // Must stay the first member: the three paths below are built from it, and members are
  // initialised in the order they are declared.
  TempHome home;
  stdfs::path skills = home.home() / ".claude" / "skills";
  stdfs::path library = home.home() / ".agents" / "skills";
  stdfs::path project = home.root() / "project";
};

TEST_F(ConfigureScanWatcherTest, AnswersTheCountAndWritesOneEventPerBurst) {
  write_skill(project / ".claude" / "skills" / "review");
  HeadlessProcess host(without_agent_programs(home));
  // The agent's skill folder, the library root; the project, its .claude folder, the skill and
  // the folder between them.
  EXPECT_EQ(host.call("configure_scan_watcher",
                      {{"sources", {{{"path", project.string()}, {"kind", "project"}}}}}),
            json({{"id", 1}, {"ok", 6}}));
  // Both writes have to follow each other closely to fall into one burst. The single event names
  // one path only, and that is the project's file although one.md is written first.
  write_file(skills / "one.md", "1");
  write_file(project / ".claude" / "skills" / "review" / "SKILL.md", "# changed\n");
  const auto event = host.wait_event();
  ASSERT_TRUE(event);
  EXPECT_EQ(*event,
            json({{"event", "scan-sources-changed"},
                  {"payload", (project / ".claude" / "skills" / "review" / "SKILL.md").string()}}));

  // Reconfigured without the project: only the agent's folder and the library remain.
  EXPECT_EQ(host.call("configure_scan_watcher", {{"sources", json::array()}})["ok"], 2);
  // Written before two.md on purpose: an event of its own for this file, or one left over from the
  // first burst, would be read next and fail the payload check.
  write_file(project / "ignored.md", "x");
  write_file(library / "two.md", "2");
  const auto second = host.wait_event();
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["payload"], (library / "two.md").string());
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(ConfigureScanWatcherTest, SourcesAreRequired) {
  HeadlessProcess host(without_agent_programs(home));
  EXPECT_EQ(host.call("configure_scan_watcher")["err"],
            "invalid args `sources` for command `configure_scan_watcher`: command "
            "configure_scan_watcher missing required key sources");
  // A key that is present but null is told apart from a missing key: it gets past the required-key
  // check and fails on its type instead.
  EXPECT_EQ(host.call("configure_scan_watcher", {{"sources", nullptr}})["err"],
            "invalid args `sources` for command `configure_scan_watcher`: invalid type: null, "
            "expected a sequence");
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(ConfigureScanWatcherTest, AnUninstallIsReportedAsAChange) {
  write_skill(skills / "old");
  HeadlessProcess host(without_agent_programs(home));
  // The skill's path is recorded as scanned before anything else, in the same spelling that the
  // uninstall below passes.
  ASSERT_EQ(
      host.call("save_skill_scan_state", {{"firstSeen", json::object()},
                                          {"lastScanPaths", {(skills / "old").string()}}})["ok"],
      nullptr);
  // The watcher has to be running before the uninstall, or there would be no event to wait for.
  // The count stays 2 although the agent's folder holds a skill.
  ASSERT_EQ(host.call("configure_scan_watcher", {{"sources", json::array()}})["ok"], 2);
  EXPECT_EQ(host.call("uninstall_skills", {{"paths", {(skills / "old").string()}},
                                           {"customRoots", json::array()}})["ok"],
            json::array({(skills / "old").string()}));
  const auto event = host.wait_event();
  ASSERT_TRUE(event);
  // The exact path is left open, since the uninstall may touch more than one entry below the
  // folder. The added slash keeps a sibling whose name merely begins with the same text from
  // matching.
  EXPECT_TRUE((*event)["payload"].get<std::string>().starts_with(skills.string() + "/"))
      << event->dump();
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
