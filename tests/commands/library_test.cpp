// list_library_skills through the headless host: its arguments, the entry's JSON form, and a
// refreshed listing after the library and the deployed targets changed.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/headless_library.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::snapshot_tree;
using testing::write_file;

// Checks the skill listing against a library on disk, with and without a refresh. The shared
// fixture supplies the folders, the database and the host; the first group of tests starts with
// one stored skill, the long listing with forty. Tests change library files or deployed targets
// while the host runs, then ask for a refresh and compare the entries with the disk. Without a
// refresh the listing serves as the state to compare with.
class ListLibrarySkillsTest : public testing::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    HeadlessLibraryTest::SetUp();
    // The time is stored without a zone and is listed as the same time in UTC,
    // 2024-05-01T08:30:00Z. The skill is added before the host starts.
    add_skill("s1", "demo", "2024-05-01 08:30:00");
    start_host();
  }
};

// A missing key and an explicit null are both refused, each with its own cause, so the flag has no
// default.
TEST_F(ListLibrarySkillsTest, RefreshStatusIsRequired) {
  EXPECT_EQ(host->call("list_library_skills", json::object())["err"],
            "invalid args `refreshStatus` for command `list_library_skills`: command "
            "list_library_skills missing required key refreshStatus");
  EXPECT_EQ(host->call("list_library_skills", {{"refreshStatus", nullptr}})["err"],
            "invalid args `refreshStatus` for command `list_library_skills`: invalid type: null, "
            "expected a boolean");
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(ListLibrarySkillsTest, AnEntryAsThePageReadsIt) {
  // A null ownerUserId is accepted, unlike a null refreshStatus.
  const json answer =
      host->call("list_library_skills", {{"refreshStatus", false}, {"ownerUserId", nullptr}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  ASSERT_EQ(answer["ok"].size(), 1u);
  const json& item = answer["ok"][0];
  // Pins the number of keys, so adding or dropping a field fails here even though only some values
  // are checked below.
  EXPECT_EQ(item.size(), 26u);
  EXPECT_EQ(item["id"], "s1");
  EXPECT_EQ(item["createdAt"], "2024-05-01T08:30:00Z");
  EXPECT_EQ(item["libraryPath"], (library / "demo").string());
  EXPECT_EQ(item["actionState"], "can_upload");
  EXPECT_EQ(item["listingSyncState"], "not_uploaded");
  EXPECT_EQ(item["source"], "local");
  EXPECT_EQ(item["attribution"], nullptr);
  EXPECT_EQ(item["attributionWorkspaceIds"], json::array());
  EXPECT_TRUE(item["modifiedAtMs"].is_number_integer());
  EXPECT_EQ(item["deployments"], json::array());
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(ListLibrarySkillsTest, ARefreshReadsFrontMatterWrittenOverSeveralLines) {
  // The file opens with a UTF-8 byte order mark, which must not hide the front matter. The folded
  // name joins its lines with a space and drops the final break, giving "Demo tools"; the literal
  // description keeps both of its breaks. The version sits on the line after its key, and its
  // quotes keep it a text.
  write_file(library / "demo" / "SKILL.md",
             "\xEF\xBB\xBF---\n"
             "name: >-\n"
             "  Demo\n"
             "  tools\n"
             "description: |\n"
             "  First line.\n"
             "  Second line.\n"
             "version:\n"
             "  \"1.0\"\n"
             "---\n"
             "# Demo\n");
  const json answer = host->call("list_library_skills", {{"refreshStatus", true}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  const json& item = answer["ok"][0];
  EXPECT_EQ(item["title"], "Demo tools");
  EXPECT_EQ(item["description"], "First line.\nSecond line.\n");
  EXPECT_EQ(item["version"], "1.0");
}

TEST_F(ListLibrarySkillsTest, ARefreshBringsCopiesUpToDateAndForgetsDeletedProjectCopies) {
  // Results follow the request: the agent link is at index 0 and the project copy at index 1.
  const json deployed = deploy("s1", {instance}, {project.string()});
  ASSERT_EQ(deployed["ok"][1]["success"], true) << deployed.dump();
  const stdfs::path copy = project / ".agents" / "skills" / "demo";
  // Changes only the library. The project copy is a real folder and stays old until the refresh
  // rewrites it.
  write_file(library / "demo" / "SKILL.md", "---\nname: Demo, revised\n---\n");
  stdfs::remove(skills / "demo");  // the agent's link deleted by hand

  const json first = host->call("list_library_skills", {{"refreshStatus", true}});
  ASSERT_TRUE(first.contains("ok")) << first.dump();
  const json& item = first["ok"][0];
  EXPECT_EQ(item["title"], "Demo, revised");
  ASSERT_EQ(item["deployments"].size(), 2u);
  // A lost agent link is reported but keeps its row, and the refresh does not build it again.
  EXPECT_EQ(item["deployments"][0]["healthStatus"], "target_missing");
  EXPECT_EQ(item["deployments"][1]["healthStatus"], "ok");
  // Equal hashes show that the stored record was updated, and the snapshots below show that the
  // files were.
  EXPECT_EQ(item["deployments"][1]["deployedHash"], item["contentHash"]);
  EXPECT_EQ(snapshot_tree(copy), snapshot_tree(library / "demo"));

  // A deleted project copy is treated differently from a deleted link: its row is removed and the
  // agent deployment alone remains.
  stdfs::remove_all(copy);
  const json second = host->call("list_library_skills", {{"refreshStatus", true}});
  ASSERT_EQ(second["ok"][0]["deployments"].size(), 1u);
  EXPECT_EQ(second["ok"][0]["deployments"][0]["scope"], "agent_global");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM skill_deployments"), "1");
  EXPECT_EQ(host->finish(), 0);
}

// A library long enough to be examined on several threads: each entry still gets what its own
// folders hold, in the stored order.
class LongLibraryListingTest : public testing::HeadlessLibraryTest {};

TEST_F(LongLibraryListingTest, EveryEntryKeepsItsOwnFoldersAcrossTheListing) {
  auto& t = *this;
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) {
    // Two digits make text order agree with the order of adding: s02 comes before s10, where s2
    // would come after it.
    ids.push_back(fmt::format("s{:02}", i));
    t.add_skill(ids.back(), fmt::format("skill-{:02}", i));
  }
  t.start_host();
  for (const std::string& id : ids) {
    const json deployed = t.deploy(id, {t.instance}, json::array());
    ASSERT_EQ(deployed["ok"][0]["success"], true) << deployed.dump();
  }
  const json before = t.host->call("list_library_skills", {{"refreshStatus", false}});
  // The loops below index both listings by position, so the sizes have to match first.
  ASSERT_EQ(before["ok"].size(), ids.size()) << before.dump().substr(0, 500);
  for (int i = 0; i < 40; ++i) {
    const std::string folder = fmt::format("skill-{:02}", i);
    // The two steps differ so that the changes overlap unevenly: entry 3 is only edited, 4 only
    // loses its link, 12 has both and 5 neither. A result handed to the wrong entry then shows up.
    if (i % 3 == 0) write_file(t.library / folder / "SKILL.md", "---\nname: Edited " + folder + "\n---\n");
    if (i % 4 == 0) stdfs::remove(t.skills / folder);
  }
  const json answer = t.host->call("list_library_skills", {{"refreshStatus", true}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump().substr(0, 500);
  ASSERT_EQ(answer["ok"].size(), ids.size());
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const std::string folder = fmt::format("skill-{:02}", i);
    const json& item = answer["ok"][i];
    EXPECT_EQ(item["id"], ids[i]);
    EXPECT_EQ(item["libraryPath"], (t.library / folder).string());
    // An unedited entry must keep the title it had before the refresh.
    EXPECT_EQ(item["title"], i % 3 == 0 ? json("Edited " + folder) : before["ok"][i]["title"]);
    ASSERT_EQ(item["deployments"].size(), 1u);
    EXPECT_EQ(item["deployments"][0]["healthStatus"], i % 4 == 0 ? "target_missing" : "ok");
  }
  EXPECT_EQ(t.host->finish(), 0);
}

}  // namespace
}  // namespace velmor
