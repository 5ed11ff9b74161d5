// The cloud install, update and attribution commands through the headless host, with the files
// sent as byte arrays as the page sends them: installing new, again, as a collision and taken
// over; bad payloads refused before anything is written; an update and its refusal; claims,
// listing sync and observations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/cloud_payload.h"
#include "commands/headless_library.h"
#include "db/db_test_support.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::make_payload;
using testing::Payload;
using testing::skill_entries;
using testing::snapshot_tree;

// The two payloads are one skill in two versions, told apart on disk by the number its script
// echoes. install_args() wraps a payload into a complete call, which the tests send as it is or
// alter field by field. Outcomes are read from three sides: the host's answer, the skill's folder
// in the library, and the database rows, through journal() for operations and links() for
// ownership. The library id returned by an install is what ties later updates and collisions to
// the same record.
const Payload kV1 = make_payload(skill_entries("Report Writer", "1.0.0"));
const Payload kV2 = make_payload(skill_entries("Report Writer", "2.0.0"));

class CloudCommandsTest : public testing::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    HeadlessLibraryTest::SetUp();
    start_host();
  }
  // Directory, cloud skill and workspace are fixed, so repeated calls meet the same library
  // folder. The version id is separate from the payload and need not match its content. Without
  // targets, which a test has to add itself, the list of deployments comes back empty.
  json install_args(const Payload& payload, const std::string& owner, const std::string& version,
                    bool confirm) {
    return {{"ownerUserId", owner},
            {"directoryName", "report-writer"},
            {"manifest", testing::manifest_json(payload.manifest)},
            {"files", testing::files_json(payload.files)},
            {"cloudSkillId", "cs-1"},
            {"cloudVersionId", version},
            {"workspaceId", "ws-1"},
            {"workspaceType", "team"},
            {"targetInstanceIds", json::array()},
            {"targetProjectRoots", json::array()},
            {"confirmOverwrite", confirm},
            {"listing", {{"name", "Reports"}, {"tags", {"ai-agent"}}}}};
  }
  // Rows come in the order they were inserted. A null id or error is shown as "-", since null
  // would otherwise be hard to tell from empty text.
  std::vector<std::string> journal() {
    return db::testing::rows(*connection,
                             "SELECT operation_type, phase, status, coalesce(library_skill_id, "
                             "'-'), source_path, coalesce(last_error, '-') FROM "
                             "library_operations ORDER BY rowid");
  }
  // Sorted by owner, so the expected list does not depend on who installed first.
  std::vector<std::string> links() {
    return db::testing::rows(*connection,
                             "SELECT library_skill_id, owner_user_id, base_version, "
                             "latest_cloud_version FROM library_skill_attributions ORDER BY "
                             "owner_user_id");
  }
};

TEST_F(CloudCommandsTest, InstallNewAgainCollidingAndTakenOver) {
  json args = install_args(kV1, "user-1", "v1", false);
  // The second instance does not exist. Its failure has to stay within its own outcome, with the
  // install and the first deployment still succeeding. Outcomes follow the order of the targets:
  // instances first, then project roots.
  args["targetInstanceIds"] = {instance, "missing:1"};
  args["targetProjectRoots"] = {project.string()};
  const json fresh = host->call("install_cloud_skill_to_library", args);
  ASSERT_TRUE(fresh.contains("ok")) << fresh.dump();
  const std::string id = fresh["ok"]["librarySkillId"];
  const json& outcomes = fresh["ok"]["deployments"];
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0]["targetPath"], (skills / "report-writer").string());
  EXPECT_EQ(outcomes[0]["success"], true);
  EXPECT_EQ(outcomes[1]["error"], "未检测到智能体实例: missing:1");
  EXPECT_EQ(outcomes[2]["targetPath"], (project / ".agents/skills/report-writer").string());
  const stdfs::path folder = library / ".spaces/ws-1/report-writer";
  // The folder takes the directory name, while the display name comes from the listing and not
  // from the "Report Writer" in SKILL.md.
  EXPECT_EQ(sql("SELECT rel_path || '|' || display_name FROM library_skills"),
            ".spaces/ws-1/report-writer|Reports");
  EXPECT_EQ(snapshot_tree(folder).at("scripts/run.sh"), "file 0755 #!/bin/sh\necho 1.0.0\n");

  // The owner already has a link for this cloud skill, so the content is replaced without
  // confirmation and under the same id. No targets are passed, yet the deployment made before must
  // keep working.
  const json again =
      host->call("install_cloud_skill_to_library", install_args(kV2, "user-1", "v2", false));
  ASSERT_TRUE(again.contains("ok")) << again.dump();
  EXPECT_EQ(again["ok"], json({{"librarySkillId", id}, {"deployments", json::array()}}));
  EXPECT_EQ(snapshot_tree(folder).at("scripts/run.sh"), "file 0755 #!/bin/sh\necho 2.0.0\n");
  // The agent deployment is a link to the library folder, so it shows the new content.
  EXPECT_TRUE(stdfs::is_symlink(skills / "report-writer"));
  // Follows the link, so it holds just when both paths lead to the same folder.
  EXPECT_TRUE(stdfs::equivalent(skills / "report-writer", folder));

  // user-2 has no link to the record that occupies the folder, so the install stops and the error
  // carries that record's id. The whole answer is compared, which rules out an "ok" beside the
  // error.
  const json refused =
      host->call("install_cloud_skill_to_library", install_args(kV2, "user-2", "v2", false));
  EXPECT_EQ(refused, json({{"id", refused["id"]}, {"err", "install-collision:" + id}}));
  const json taken =
      host->call("install_cloud_skill_to_library", install_args(kV2, "user-2", "v2", true));
  ASSERT_TRUE(taken.contains("ok")) << taken.dump();
  EXPECT_EQ(taken["ok"]["librarySkillId"], id);
  // Taking over adds a link for user-2 and leaves the one of user-1, which stands at v2 from the
  // second install.
  EXPECT_EQ(links(), (std::vector<std::string>{id + "|user-1|v2|v2", id + "|user-2|v2|v2"}));
  // The refused install is recorded too, as a failed operation without a library id; the id in the
  // way appears just in its error text.
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"cloud_install|completed|completed|" + id + "|cs-1|-",
                                      "cloud_install|completed|completed|" + id + "|cs-1|-",
                                      "cloud_install|failed|failed|-|cs-1|install-collision:" + id,
                                      "cloud_install|completed|completed|" + id + "|cs-1|-"}));
}

TEST_F(CloudCommandsTest, BadPayloadsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string name;
    std::function<void(json&)> spoil;
    std::string want;
  };
  // Changes the entry at index 1, the script, and does so in the manifest and in the files alike.
  // The two still agree, so it is the path itself that gets refused. "SKILL.md" becomes a
  // duplicate because index 0 already has that path.
  const auto rename_first = [](std::string path) {
    return [path](json& a) {
      a["manifest"]["files"][1]["path"] = path;
      a["files"][1]["path"] = path;
    };
  };
  // A byte above 255 already fails while the arguments are read, so its text has the form of an
  // argument error, unlike the payload checks.
  const std::string command = "invalid args `files` for command `install_cloud_skill_to_library`: ";
  // Each case spoils one thing in an otherwise valid call, so its text shows which check caught
  // it. The sizes are claims in the manifest, with no large content sent; the total limit is 100 ×
  // 1,048,576 = 104,857,600 bytes, and the case claims one more.
  const std::vector<Case> cases = {
      {"duplicate path", rename_first("SKILL.md"), "Manifest 或下载内容包含重复路径"},
      {"dot-dot", rename_first("../escape.sh"), "Manifest 包含不安全路径: ../escape.sh"},
      {"absolute", rename_first("/etc/escape"), "Manifest 包含不安全路径: /etc/escape"},
      {"drive letter", rename_first("C:/escape"), "Manifest 包含不安全路径: C:/escape"},
      {"control character", rename_first("a\x01.sh"), "Manifest 包含不安全路径: a\x01.sh"},
      {"wrong content", [](json& a) { a["files"][0]["content"][0] = 0; },
       "文件校验和失败: SKILL.md"},
      {"upper-case digest",
       [](json& a) {
         // The digest is the same number in capital letters, but it is compared as text, so it
         // counts as a mismatch.
         std::string hash = a["manifest"]["files"][0]["blobHash"];
         for (char& ch : hash) ch = static_cast<char>(std::toupper(ch));
         a["manifest"]["files"][0]["blobHash"] = hash;
       },
       "文件校验和失败: SKILL.md"},
      {"wrong content hash", [](json& a) { a["manifest"]["contentHash"] = std::string(64, '0'); },
       "Manifest 内容哈希校验失败"},
      {"file over 50 MiB",
       [](json& a) {
         a["manifest"]["files"][1]["size"] = 52'428'801;
         // The total is raised along with the file, so the sum still holds and the limit for a
         // single file is what is hit: 50 × 1,048,576 = 52,428,800, one byte less than claimed.
         a["manifest"]["totalSize"] = 52'428'801 + a["manifest"]["files"][0]["size"].get<int>();
       },
       "下载文件超过容量限制: scripts/run.sh"},
      {"total over 100 MiB", [](json& a) { a["manifest"]["totalSize"] = 104'857'601; },
       "下载技能超过文件数量或总容量限制"},
      {"missing file", [](json& a) { a["files"].erase(1); }, "下载文件数量与 Manifest 不一致"},
      {"byte out of range", [](json& a) { a["files"][0]["content"][2] = 256; },
       command + "invalid value: integer `256`, expected u8"},
      {"empty project root", [](json& a) { a["targetProjectRoots"] = {""}; }, "项目根目录不能为空"},
      {"relative project root", [](json& a) { a["targetProjectRoots"] = {"relproj"}; },
       "项目根目录必须是绝对路径: relproj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that no damage carries over to the next.
    json args = install_args(kV1, "user-1", "v1", false);
    c.spoil(args);
    const json answer = host->call("install_cloud_skill_to_library", args);
    // An answer without "err" reads as empty text, so a call that wrongly succeeds fails the
    // comparison and its answer is printed.
    EXPECT_EQ(answer.value("err", ""), c.want) << answer.dump();
  }
  // Leaving the flag out is refused and not taken as false.
  json unconfirmed = install_args(kV1, "user-1", "v1", false);
  unconfirmed.erase("confirmOverwrite");
  EXPECT_EQ(host->call("install_cloud_skill_to_library", unconfirmed).value("err", ""),
            "invalid args `confirmOverwrite` for command `install_cloud_skill_to_library`: "
            "command install_cloud_skill_to_library missing required key confirmOverwrite");
  // These refusals come before an operation is recorded, unlike a collision, which leaves a failed
  // row. The missing .spaces folder shows that no workspace folder was created either.
  EXPECT_TRUE(journal().empty());
  EXPECT_FALSE(stdfs::exists(library / ".spaces"));
}

// The skill is already installed, so its folder is known without the workspace id; the id must be
// checked all the same. The calls carry the second version, so one that slipped through would show
// in the link or in the files.
TEST_F(CloudCommandsTest, AReinstallChecksTheWorkspaceIdAsANewInstallDoes) {
  const json fresh =
      host->call("install_cloud_skill_to_library", install_args(kV1, "user-1", "v1", false));
  ASSERT_TRUE(fresh.contains("ok")) << fresh.dump();
  const stdfs::path folder = library / ".spaces/ws-1/report-writer";
  const auto before = snapshot_tree(folder);
  for (const std::string bad : {"../../x", "a/b", "", ".hidden"}) {
    SCOPED_TRACE(bad);
    json args = install_args(kV2, "user-1", "v2", false);
    args["workspaceId"] = bad;
    EXPECT_EQ(host->call("install_cloud_skill_to_library", args).value("err", ""),
              "非法 workspace_id: " + bad);
  }
  EXPECT_EQ(sql("SELECT workspace_id || '|' || base_version FROM library_skill_attributions"),
            "ws-1|v1");
  EXPECT_EQ(snapshot_tree(folder), before);
}

TEST_F(CloudCommandsTest, UpdateReplacesCleanContentAndRefusesEditedContent) {
  const json installed =
      host->call("install_cloud_skill_to_library", install_args(kV1, "user-1", "v1", false));
  ASSERT_TRUE(installed.contains("ok")) << installed.dump();
  const std::string id = installed["ok"]["librarySkillId"];
  // The update finds its target by library id and takes no directory or workspace. `force` is left
  // out at first, which means not forced.
  json args = {{"ownerUserId", "user-1"},
               {"librarySkillId", id},
               {"manifest", testing::manifest_json(kV2.manifest)},
               {"files", testing::files_json(kV2.files)},
               {"cloudVersionId", "v2"}};
  const json updated = host->call("update_managed_cloud_skill", args);
  // A successful answer holds null, and so would a careless read of a missing key. The default
  // "missing" keeps the two apart: an error answer yields that text and fails the comparison.
  EXPECT_EQ(updated.value("ok", json("missing")), nullptr) << updated.dump();
  EXPECT_EQ(links(), std::vector<std::string>{id + "|user-1|v2|v2"});
  EXPECT_EQ(sql("SELECT installed_version_id || '|' || status FROM local_download_snapshots"),
            "v2|active");

  // The files stay as they are: changing the stored hash alone makes the content count as edited.
  ASSERT_TRUE(connection->execute("UPDATE library_skills SET content_hash = 'edited'"));
  args["cloudVersionId"] = "v3";
  // The first version's content is sent under the id v3, so a replaced script is recognised by its
  // "echo 1.0.0".
  args["manifest"] = testing::manifest_json(kV1.manifest);
  args["files"] = testing::files_json(kV1.files);
  EXPECT_EQ(host->call("update_managed_cloud_skill", args).value("err", ""),
            "本地库内容已修改，需先处理冲突，未执行更新");
  // The one difference from the refused call; with it the edited state no longer blocks the
  // update.
  args["force"] = true;
  EXPECT_EQ(host->call("update_managed_cloud_skill", args).value("ok", json("missing")), nullptr);
  EXPECT_EQ(snapshot_tree(library / ".spaces/ws-1/report-writer").at("scripts/run.sh"),
            "file 0755 #!/bin/sh\necho 1.0.0\n");
  const auto rows = journal();
  // Install, update, refused update and forced update. The source column holds the version id for
  // an update, where an install has the cloud skill id.
  ASSERT_EQ(rows.size(), 4u);
  // A finished update stays in the phase database_committed, while its status is completed as for
  // an install.
  EXPECT_EQ(rows[1], "cloud_update|database_committed|completed|" + id + "|v2|-");
  EXPECT_EQ(rows[2],
            "cloud_update|failed|failed|" + id + "|v3|本地库内容已修改，需先处理冲突，未执行更新");
}

TEST_F(CloudCommandsTest, ClaimsListingSyncAndObservations) {
  add_skill("s1", ".spaces/ws/one");
  add_skill("s2", ".spaces/ws/two");
  const auto claim = [&](const std::string& skill, const std::string& cloud_skill,
                         const std::string& type) {
    return host->call("complete_library_skill_claim", {{"ownerUserId", "user-1"},
                                                       {"librarySkillId", skill},
                                                       {"cloudSkillId", cloud_skill},
                                                       {"cloudVersionId", "v1"},
                                                       {"manifestContentHash", "h1"},
                                                       {"workspaceId", "ws"},
                                                       {"workspaceType", type}});
  };
  EXPECT_EQ(claim("s1", "cs-1", "creator").value("ok", json("missing")), nullptr);
  // The same owner cannot move a linked skill to another cloud skill by claiming it again.
  EXPECT_EQ(claim("s1", "cs-2", "personal").value("err", ""),
            "该技能已归属其他云端身份，请先移出本地库后再重新发布");
  EXPECT_EQ(claim("nope", "cs-3", "team").value("err", ""), "库记录不存在");
  // An unknown type is refused while the arguments are read, so s2 stays without a link.
  EXPECT_EQ(claim("s2", "cs-2", "circle").value("err", ""),
            "invalid args `workspaceType` for command `complete_library_skill_claim`: unknown "
            "variant `circle`, expected one of `personal`, `team`, `creator`");
  // Joins all links into one text, so a link left by one of the three refused claims would show.
  // The final 1 says that the claim stored a listing hash.
  EXPECT_EQ(sql("SELECT group_concat(library_skill_id || ':' || cloud_skill_id || ':' || "
                "workspace_type || ':' || (listing_hash IS NOT NULL)) FROM "
                "library_skill_attributions"),
            "s1:cs-1:creator:1");

  // The claim has already set the hash, so it is removed here; otherwise the check below would
  // pass without the sync doing anything.
  ASSERT_TRUE(connection->execute("UPDATE library_skill_attributions SET listing_hash = NULL"));
  EXPECT_EQ(host->call("mark_library_skill_listing_synced",
                       {{"librarySkillId", "s1"}, {"ownerUserId", "user-1"}})
                .value("ok", json("missing")),
            nullptr);
  EXPECT_EQ(sql("SELECT listing_hash IS NOT NULL FROM library_skill_attributions"), "1");

  // The observation reports the hash the library holds now, meaning the cloud's latest version
  // equals the local content.
  const std::string content = sql("SELECT content_hash FROM library_skills WHERE id = 's1'");
  EXPECT_EQ(
      host->call("observe_library_cloud_versions",
                 {{"observations",
                   {{{"cloudSkillId", "cs-1"}, {"latestVersion", "v4"}, {"latestHash", content}}}}})
          .value("ok", json("missing")),
      nullptr);
  // Reads as base "v4", latest "v4" and 1 for equal hashes. Because the content matches, the base
  // moves from v1 to v4 along with the latest version, though nothing was downloaded.
  EXPECT_EQ(sql("SELECT base_version || latest_cloud_version || (base_hash = latest_cloud_hash) "
                "FROM library_skill_attributions"),
            "v4v41");
}

}  // namespace
}  // namespace velmor
