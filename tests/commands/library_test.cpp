// list_library_skills through the headless host: its arguments, the entry's JSON form, and a
// refreshed listing after the library and the deployed targets changed.
#include <gtest/gtest.h>

#include "db/db.h"
#include "db/db_test_support.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::snapshot_tree;
using testing::TempHome;
using testing::write_file;

class ListLibrarySkillsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(skills);
    stdfs::create_directories(project);
    stdfs::create_directories(home.app_data());
    auto opened = db::open_database(home.app_data());
    ASSERT_TRUE(opened) << opened.error().text;
    connection.emplace(std::move(*opened));
    write_file(library / "demo" / "SKILL.md", "---\nname: Demo\n---\n");
    auto manifest = skill::build_skill_manifest(library / "demo");
    ASSERT_TRUE(manifest);
    ASSERT_TRUE(connection->execute(
        "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
        "created_at, updated_at) VALUES ('s1', 'demo', 'demo', 'Demo', ?1, '{}', "
        "'2024-05-01 08:30:00', '2024-05-01 08:30:00')",
        manifest->content_hash));
    auto env = home.environment();
    env["PATH"] = (home.root() / "no-programs").string();
    host.emplace(env);
  }
  std::string sql(const std::string& query) { return db::testing::scalar(*connection, query); }

  TempHome home;
  stdfs::path library = home.home() / ".agents" / "skills";
  stdfs::path skills = home.home() / ".claude" / "skills";
  stdfs::path project = home.root() / "work" / "app";
  std::string instance = "claude-code:" + (home.home() / ".claude").string();
  std::optional<db::Connection> connection;
  std::optional<HeadlessProcess> host;
};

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
  const json answer =
      host->call("list_library_skills", {{"refreshStatus", false}, {"ownerUserId", nullptr}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  ASSERT_EQ(answer["ok"].size(), 1u);
  const json& item = answer["ok"][0];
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

TEST_F(ListLibrarySkillsTest, ARefreshBringsCopiesUpToDateAndForgetsDeletedProjectCopies) {
  const json deployed =
      host->call("add_library_skill_deployment", {{"librarySkillId", "s1"},
                                                  {"targetInstanceIds", {instance}},
                                                  {"targetProjectRoots", {project.string()}}});
  ASSERT_EQ(deployed["ok"][1]["success"], true) << deployed.dump();
  const stdfs::path copy = project / ".agents" / "skills" / "demo";
  write_file(library / "demo" / "SKILL.md", "---\nname: Demo, revised\n---\n");
  stdfs::remove(skills / "demo");  // the agent's link deleted by hand

  const json first = host->call("list_library_skills", {{"refreshStatus", true}});
  ASSERT_TRUE(first.contains("ok")) << first.dump();
  const json& item = first["ok"][0];
  EXPECT_EQ(item["title"], "Demo, revised");
  ASSERT_EQ(item["deployments"].size(), 2u);
  EXPECT_EQ(item["deployments"][0]["healthStatus"], "target_missing");
  EXPECT_EQ(item["deployments"][1]["healthStatus"], "ok");
  EXPECT_EQ(item["deployments"][1]["deployedHash"], item["contentHash"]);
  EXPECT_EQ(snapshot_tree(copy), snapshot_tree(library / "demo"));

  stdfs::remove_all(copy);
  const json second = host->call("list_library_skills", {{"refreshStatus", true}});
  ASSERT_EQ(second["ok"][0]["deployments"].size(), 1u);
  EXPECT_EQ(second["ok"][0]["deployments"][0]["scope"], "agent_global");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM skill_deployments"), "1");
  EXPECT_EQ(host->finish(), 0);
}

}  // namespace
}  // namespace velmor
