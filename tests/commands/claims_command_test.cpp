// The claim commands through the headless host, in the order the page's sync driver calls them:
// reconcile, confirm what it left open, refresh the index, clear a link, snapshot into a team
// workspace; with the argument refusals of each.
#include <gtest/gtest.h>

#include <string>

#include "commands/headless_library.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

// Both tests run against a library seeded with two skill folders and some index files, and compare
// the host's answers with database rows and the files under the claims folder. The first test is
// one chain in which a call works on what the calls before it left: reconcile links report,
// confirm links draft, clear removes report's link, and the snapshot then succeeds through
// draft's. Its calls therefore cannot be reordered. The second test sends each command one bad
// argument and checks that home and database stay as they were.
class ClaimCommandsTest : public testing::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    HeadlessLibraryTest::SetUp();
    testing::write_file(library / ".spaces/ws/report/SKILL.md", "---\nname: Report\n---\nv2\n");
    testing::write_file(library / ".spaces/ws/draft/SKILL.md", "---\nname: Draft\n---\nlocal\n");
    // A stale index file of u1 for a folder that is gone, and files that are not index files.
    testing::write_file(claims / "ws/gone.json",
                        R"({"schemaVersion": 1, "relPath": ".spaces/ws/gone", "claims": [{)"
                        R"("ownerUserId": "u1", "librarySkillId": "x", "cloudSkillId": "c", )"
                        R"("workspaceId": "ws", "workspaceType": "team", "baseVersion": "v", )"
                        R"("baseHash": "h", "latestCloudVersion": "v", "latestCloudHash": "h", )"
                        R"("updatedAt": "2024-01-01T00:00:00+00:00"}]})");
    testing::write_file(claims / "ws/x.JSON", "{}");
    // Started last, so the host finds the seeded folders and index files in place.
    start_host();
  }
  // A manifest that cannot be built marks the test as failed and yields an empty hash, so the
  // caller can go on building its arguments.
  std::string hash_of(const std::string& rel_path) {
    auto manifest = skill::build_skill_manifest(library / rel_path);
    EXPECT_TRUE(manifest);
    return manifest ? manifest->content_hash : "";
  }
  // Report carries the real hash of its local folder and so counts as a match. Draft carries
  // "cloud-hash", which differs from its folder's hash, and is left for confirmation. The
  // workspace "absent" has no folder in the library and should be reported as skipped.
  json workspaces() {
    return json::array({{{"workspaceId", "ws"},
                         {"workspaceType", "team"},
                         {"skills",
                          {{{"cloudSkillId", "cs-report"},
                            {"slug", "report"},
                            {"latestVersionId", "v2"},
                            {"latestVersionNo", "2.0.0"},
                            {"latestHash", hash_of(".spaces/ws/report")},
                            {"listing", {{"name", "Reports"}}}},
                           {{"cloudSkillId", "cs-draft"},
                            {"slug", "draft"},
                            {"latestVersionId", "d2"},
                            {"latestHash", "cloud-hash"}}}}},
                        {{"workspaceId", "absent"}, {"workspaceType", "personal"}, {"skills", json::array()}}});
  }
  // The slug is the one part that varies, as it has to equal the folder name "draft". Base and
  // latest describe the same cloud version, while localHash is the real hash of the folder.
  json draft_decision(const std::string& slug) {
    return {{"relPath", ".spaces/ws/draft"}, {"workspaceId", "ws"},
            {"workspaceType", "team"},       {"cloudSkillId", "cs-draft"},
            {"cloudSlug", slug},             {"localHash", hash_of(".spaces/ws/draft")},
            {"latestVersionId", "d2"},       {"latestHash", "cloud-hash"},
            {"baseVersionId", "d2"},         {"baseHash", "cloud-hash"},
            {"action", "associate"}};
  }
  // Set while the fixture is constructed, so library must have its value from the base class
  // before SetUp runs.
  stdfs::path claims = library / ".velmor-index" / "claims";
};

TEST_F(ClaimCommandsTest, ReconcileConfirmRefreshClearAndSnapshot) {
  const json reconciled = host->call("reconcile_library_cloud_claims",
                                     {{"ownerUserId", "u1"}, {"workspaces", workspaces()}});
  ASSERT_TRUE(reconciled.contains("ok")) << reconciled.dump();
  const json& first = reconciled["ok"];
  ASSERT_EQ(first["claimed"].size(), 1u) << first.dump();
  EXPECT_EQ(first["claimed"][0]["relPath"], ".spaces/ws/report");
  EXPECT_EQ(first["claimed"][0]["matchKind"], "latest");
  // Counts library records and not links: both folders get a record here, although just one of
  // them is claimed.
  EXPECT_EQ(first["createdRecords"], 2);
  ASSERT_EQ(first["needsConfirmation"].size(), 1u);
  EXPECT_EQ(first["needsConfirmation"][0]["cloudSkillId"], "cs-draft");
  EXPECT_EQ(first["skippedWorkspaces"], json::array({"absent"}));
  EXPECT_TRUE(stdfs::exists(claims / "ws/report.json"));
  // The name comes from the listing, "Reports", and not from the "Report" in SKILL.md.
  EXPECT_EQ(sql("SELECT display_name FROM library_skills WHERE rel_path = '.spaces/ws/report'"),
            "Reports");

  // The same input once more finds the records and report's link in place, so nothing is created
  // or claimed again.
  const json again = host->call("reconcile_library_cloud_claims",
                                {{"ownerUserId", "u1"}, {"workspaces", workspaces()}});
  ASSERT_TRUE(again.contains("ok")) << again.dump();
  EXPECT_EQ(again["ok"]["claimed"], json::array());
  EXPECT_EQ(again["ok"]["createdRecords"], 0);

  // "Draft" differs from the folder name in case alone and is refused. The second decision of the
  // same batch still goes through, so one bad entry does not stop the rest.
  const json confirmed = host->call(
      "confirm_library_cloud_claims",
      {{"ownerUserId", "u1"}, {"decisions", {draft_decision("Draft"), draft_decision("draft")}}});
  ASSERT_TRUE(confirmed.contains("ok")) << confirmed.dump();
  EXPECT_EQ(confirmed["ok"]["errors"],
            json::parse(R"([{"relPath": ".spaces/ws/draft", "message": "云端技能 slug 与本地目录不一致"}])"));
  ASSERT_EQ(confirmed["ok"]["claimed"].size(), 1u);
  EXPECT_EQ(confirmed["ok"]["claimed"][0]["matchKind"], "confirmed");
  // One event for report, linked by reconcile, and one for draft, linked by confirm; the refused
  // decision adds none.
  EXPECT_EQ(sql("SELECT count(*) FROM local_audit_events WHERE operation = "
                "'library_cloud_link_recovered'"),
            "2");

  // Read before the refresh, to show afterwards that a file whose extension is not lower-case
  // .json is left alone.
  const auto unrelated = testing::snapshot_tree(claims).at("ws/x.JSON");
  const json refreshed = host->call("refresh_library_identity_index", {{"ownerUserId", "u1"}});
  // contains() has to come first: reading a missing key of a const json object is undefined
  // behaviour.
  ASSERT_TRUE(refreshed.contains("ok") && refreshed["ok"].is_null()) << refreshed.dump();
  // The entry names u1, but no such folder or link exists, so refreshing u1's index drops the
  // file.
  EXPECT_FALSE(stdfs::exists(claims / "ws/gone.json"));
  EXPECT_TRUE(stdfs::exists(claims / "ws/draft.json"));
  EXPECT_EQ(testing::snapshot_tree(claims).at("ws/x.JSON"), unrelated);

  // The host chose the id when it created the record, so it has to be looked up.
  const std::string report = sql("SELECT id FROM library_skills WHERE rel_path = '.spaces/ws/report'");
  EXPECT_EQ(host->call("clear_library_skill_attribution",
                       {{"ownerUserId", "u1"}, {"librarySkillId", report}})["ok"],
            nullptr);
  // An id without a link is no error, and null for the optional flag is accepted as if it had been
  // left out.
  EXPECT_EQ(host->call("clear_library_skill_attribution",
                       {{"ownerUserId", "u1"}, {"librarySkillId", "unknown"},
                        {"alsoRemoveDeployments", nullptr}})["ok"],
            nullptr);
  EXPECT_FALSE(stdfs::exists(claims / "ws/report.json"));
  // The link that remains is draft's, which the snapshot below depends on.
  EXPECT_EQ(sql("SELECT count(*) FROM library_skill_attributions"), "1");

  EXPECT_EQ(host->call("snapshot_library_skill_to_workspace", {{"workspaceId", "team"}})["err"],
            "缺少来源实体标识：library_skill_id 或 owner_user_id + cloud_skill_id 至少其一");
  // This pair was linked until the clear above, so the refusal also shows that the link is gone.
  EXPECT_EQ(host->call("snapshot_library_skill_to_workspace",
                       {{"ownerUserId", "u1"}, {"cloudSkillId", "cs-report"}, {"workspaceId", "team"}})["err"],
            "来源库实体不存在：当前账号没有该云端技能的归属记录");
  const json snapshot = host->call(
      "snapshot_library_skill_to_workspace",
      {{"ownerUserId", "u1"}, {"cloudSkillId", "cs-draft"}, {"workspaceId", "team"}});
  ASSERT_TRUE(snapshot.contains("ok")) << snapshot.dump();
  EXPECT_EQ(snapshot["ok"]["relPath"], ".spaces/team/draft");
  EXPECT_EQ(snapshot["ok"]["reused"], false);
  EXPECT_TRUE(stdfs::is_regular_file(library / ".spaces/team/draft/SKILL.md"));
}

TEST_F(ClaimCommandsTest, ArgumentsAreReadBeforeAnythingIsDone) {
  json null_versions = workspaces();
  // The other skills leave `versions` out, which is accepted; an explicit null is refused instead
  // of being read as an empty list.
  null_versions[0]["skills"][1]["versions"] = nullptr;
  const auto tree = testing::snapshot_tree(home.home());
  struct Case {
    const char* command;
    json args;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"reconcile_library_cloud_claims",
       {{"ownerUserId", "u1"}, {"workspaces", null_versions}},
       "invalid args `workspaces` for command `reconcile_library_cloud_claims`: invalid type: "
       "null, expected a sequence"},
      {"confirm_library_cloud_claims",
       {{"ownerUserId", "u1"}},
       "invalid args `decisions` for command `confirm_library_cloud_claims`: command "
       "confirm_library_cloud_claims missing required key decisions"},
      {"refresh_library_identity_index",
       {{"ownerUserId", 5}},
       "invalid args `ownerUserId` for command `refresh_library_identity_index`: invalid type: "
       "integer `5`, expected a string"},
      {"clear_library_skill_attribution",
       {{"ownerUserId", "u1"}, {"librarySkillId", "x"}, {"alsoRemoveDeployments", "yes"}},
       "invalid args `alsoRemoveDeployments` for command `clear_library_skill_attribution`: "
       "invalid type: string \"yes\", expected a boolean"},
      {"snapshot_library_skill_to_workspace",
       {{"librarySkillId", "x"}},
       "invalid args `workspaceId` for command `snapshot_library_skill_to_workspace`: command "
       "snapshot_library_skill_to_workspace missing required key workspaceId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(host->call(c.command, c.args)["err"], c.want);
  }
  EXPECT_EQ(testing::snapshot_tree(home.home()), tree);
  // The two seeded folders would have become two records, had the first case got as far as
  // reconciling.
  EXPECT_EQ(sql("SELECT count(*) FROM library_skills"), "0");
}

}  // namespace
}  // namespace velmor
