// uninstall_skills through the headless host: the last scan's paths come from the stored scan
// state, the agents' skill folders are the roots, and refusals change nothing.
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
using testing::make_link;
using testing::snapshot_tree;
using testing::TempHome;
using testing::write_skill;

// Saves a scan result through the host, tries three uninstalls that must be refused, then one that
// must succeed, and compares the home folder before and after. The stored scan paths are the list
// of what may be deleted, so they have to be saved before the first uninstall.
TEST(UninstallSkillsCommandTest, UninstallsOnlyWhatTheLastScanListed) {
  TempHome home;
  const stdfs::path skills = home.home() / ".claude" / "skills";
  write_skill(skills / "group" / "a");
  write_skill(home.root() / "kept");
  // The link's target lies outside the agent's folder, so deleting the link and deleting what it
  // leads to can be told apart.
  make_link(home.root() / "kept", skills / "linked");
  auto env = home.environment();
  env["PATH"] = (home.root() / "no-programs").string();
  HeadlessProcess host(env);
  const std::string a = (skills / "group" / "a").string();
  const std::string linked = (skills / "linked").string();
  ASSERT_EQ(host.call("save_skill_scan_state",
                      {{"firstSeen", json::object()}, {"lastScanPaths", {a, linked}}})["ok"],
            nullptr);

  const auto before = snapshot_tree(home.home());
  // The path itself was listed by the scan; naming it twice is enough to refuse the whole call.
  EXPECT_EQ(
      host.call("uninstall_skills", {{"paths", {a, a}}, {"customRoots", json::array()}})["err"],
      "卸载路径重复：" + a);
  // The scan listed the link to this folder, not the folder, and the link's entry does not extend
  // to its target.
  EXPECT_EQ(host.call("uninstall_skills", {{"paths", {(home.root() / "kept").string()}},
                                           {"customRoots", json::array()}})["err"],
            "路径不在最近扫描结果中，拒绝删除：" + (home.root() / "kept").string());
  EXPECT_EQ(host.call("uninstall_skills", {{"paths", {a}}})["err"],
            "invalid args `customRoots` for command `uninstall_skills`: command uninstall_skills "
            "missing required key customRoots");
  EXPECT_EQ(snapshot_tree(home.home()), before);

  // The answer follows the order of the request, link first, not the order in which the scan state
  // was saved.
  EXPECT_EQ(
      host.call("uninstall_skills", {{"paths", {linked, a}}, {"customRoots", json::array()}})["ok"],
      json::array({linked, a}));
  // The emptied "group" goes; the agent's skill folder and the link's target stay.
  EXPECT_TRUE(stdfs::is_directory(skills));
  EXPECT_TRUE(stdfs::is_empty(skills));
  EXPECT_TRUE(stdfs::exists(home.root() / "kept" / "SKILL.md"));
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
