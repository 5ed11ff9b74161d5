// The reconcile of cloud claims over one fixture library that holds every kind of space folder:
// what each folder ends as, the rows, links, index files and audit events written, the second
// run, the lock let go while the folders are registered, and whole-call failures.
#include "cloud/claims_reconcile.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "cloud/claims_world.h"
#include "db/db.h"
#include "db/db_test_support.h"
#include "library_store/index_files.h"
#include "records/json.h"
#include "support/fixture_tree.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using records::CloudReclaimWorkspace;
using records::CloudWorkspaceType;
using testing::cloud_skill;

// Builds one library with folders in different states, runs the reconcile for owner u1 over it,
// and compares the returned lists with the database rows, index files and audit events left
// behind. SetUp lays out the folders and the cloud data in `workspaces`; each fixture test then
// calls run(), and outcomes() flattens the result into one map to compare. Tests change the world
// through `workspaces` or through the runner, the hook that the reconcile hands its folder work
// to. kInline does that work at once on the calling thread. The last test needs no library and
// checks the path selection alone.
const BlockingRunner kInline = [](const std::function<void()>& work) { work(); };

// An index claim of `owner` as a literal text inside a file's claims array.
std::string claim_text(const std::string& owner, const std::string& cloud,
                       const std::string& base_version, const std::string& base_hash) {
  return R"({"ownerUserId": ")" + owner + R"(", "librarySkillId": "old-id", "cloudSkillId": ")" +
         cloud + R"(", "workspaceId": "ws", "workspaceType": "team", "baseVersion": ")" +
         base_version + R"(", "baseHash": ")" + base_hash +
         R"(", "latestCloudVersion": "v-old", "latestCloudHash": "h-old", "listingHash": null, )"
         R"("updatedAt": "2024-01-01T00:00:00+00:00"})";
}

// Each claim is already JSON text, so joining with ", " is enough; the separator is left out while
// `joined` is empty, and no claims at all gives "claims": [].
std::string index_with(const std::string& rel_path, const std::vector<std::string>& claims) {
  std::string joined;
  for (const std::string& claim : claims) joined += (joined.empty() ? "" : ", ") + claim;
  return R"({"schemaVersion": 1, "relPath": ")" + rel_path + R"(", "claims": [)" + joined + "]}";
}

class ReconcileTest : public ::testing::Test, public testing::ClaimsWorld {
 protected:
  // The order matters: folders are written before their hashes are put into index files and cloud
  // data, so a hash stands for the content the reconcile will read. add_folder leaves a folder
  // without a row, while add_skill gives one with a row to link to, which is why only some folders
  // count as created records later.
  void SetUp() override {
    auto opened = db::open_database(temp_.app_data());
    ASSERT_TRUE(opened) << opened.error().text;
    state.emplace(std::move(*opened));

    // A folder of each kind in workspace "ws"; "absent" has no space folder, "../x" is no name.
    const std::string fresh = add_folder(".spaces/ws/fresh", testing::skill_md("1.0.0"));
    // This folder already has a row but no link, so claiming it must reuse that row; it is missing
    // from the created_records count for that reason.
    const std::string older_id = add_skill(".spaces/ws/older", testing::skill_md("2.0.0"));
    const std::string claimed = add_folder(".spaces/ws/claimed", testing::skill_md("3.0.0"));
    const std::string unsure = add_folder(".spaces/ws/unsure", testing::skill_md("4.0.0"));
    add_folder(".spaces/ws/lonely", testing::skill_md("5.0.0"));
    // The content of "taken" equals the latest version of cs-taken, yet u1 already has cs-taken
    // linked to another folder. A matching hash therefore has to end as a conflict and not as a
    // second link.
    add_folder(".spaces/ws/taken", testing::skill_md("6.0.0"));
    link(add_skill(".spaces/other/elsewhere"), "u1", "cs-taken", "other");
    // Already linked for u1, so the reconcile must pass over it: its row keeps the placeholder
    // values "v1" and "hash", which a rewrite would replace with "v-m" and the real content hash.
    link(add_skill(".spaces/ws/mine", testing::skill_md("7.0.0")), "u1", "cs-mine");
    const std::string theirs_id = add_skill(".spaces/ws/theirs", testing::skill_md("8.0.0"));
    // A link of u2 does not count as a link of u1. The folder is still open to be claimed, and
    // afterwards carries one attribution per owner.
    link(theirs_id, "u2", "cs-theirs");
    const std::string broken = add_folder(".spaces/ws/broken", testing::skill_md("9.0.0"));
    add_folder(".spaces/ws/.hidden");
    // Goes in after the other links are made and hits only cs-bad, so the claim of "broken" fails
    // at its link insert while the folders around it go on.
    refuse_links_to("cs-bad");

    // The owner's claim names this cloud skill with the folder's content; a claim of another
    // cloud skill, and another owner's claim, name the unsure folder's content.
    write_index("ws", "claimed",
                index_with(".spaces/ws/claimed", {claim_text("u1", "cs-claimed", "v-old", claimed),
                                                  claim_text("u2", "cs-claimed", "v-2", "h")}));
    // Both claims carry the right hash and each fails on one point: the first is u1's but names
    // cs-else, the second names cs-unsure but belongs to u2. If either were accepted, the folder
    // would be claimed instead of asking for confirmation.
    write_index("ws", "unsure",
                index_with(".spaces/ws/unsure", {claim_text("u1", "cs-else", "v-e", unsure),
                                                 claim_text("u2", "cs-unsure", "v-u", unsure)}));
    // Two different times show which one is reported. 1'700'000'000 is 2023-11-14T22:13:20 UTC,
    // the localUpdatedAt expected later, so the value comes from SKILL.md and not from the
    // folder's earlier time. Both are set after the content is written, as writing would move
    // them.
    velmor::testing::set_mtime(root() / ".spaces/ws/unsure/SKILL.md", 1'700'000'000, 0);
    velmor::testing::set_mtime(root() / ".spaces/ws/unsure", 1'600'000'000, 0);

    CloudReclaimWorkspace ws{"ws", CloudWorkspaceType::Team, {}};
    // Each entry meets its folder by slug, and the hashes decide the rest. For "older" the latest
    // hash "h-new" differs from the folder, but v-b in the version list holds its hash, giving an
    // older match with number 2.0.0. There is no entry for "lonely", so that folder ends as
    // missing from the cloud.
    ws.skills = {
        cloud_skill("cs-fresh", "fresh", "v-fresh", fresh),
        cloud_skill("cs-older", "older", "v-new", "h-new",
                    {{"v-a", "1.0.0", "h-x"}, {"v-b", "2.0.0", hash_of(".spaces/ws/older")}}),
        cloud_skill("cs-claimed", "claimed", "v-new", "h-new"),
        cloud_skill("cs-unsure", "unsure", "v-u2", "h-u2", {},
                    records::CloudSkillListing{"Unsure", {}, {}, {}, std::vector<std::string>{"ai-agent"}}),
        cloud_skill("cs-taken", "taken", "v-t", hash_of(".spaces/ws/taken")),
        cloud_skill("cs-mine", "mine", "v-m", hash_of(".spaces/ws/mine")),
        cloud_skill("cs-theirs", "theirs", "v-theirs", hash_of(".spaces/ws/theirs")),
        cloud_skill("cs-bad", "broken", "v-bad", broken),
    };
    // The first workspace does the real work; the second must be reported as skipped, and the
    // third must be refused by its id, since "../x" joined to a path would lead out of the spaces
    // folder.
    workspaces = {ws, {"absent", CloudWorkspaceType::Team, {}}, {"../x", CloudWorkspaceType::Team, {}}};
    (void)older_id;
  }

  // Takes the runner as a parameter so that a test can act at the moment the folder work ends, or
  // leave the work undone.
  Result<records::ClaimsResult> run(const BlockingRunner& runner = kInline) {
    return reconcile_library_cloud_claims(*state, root(), "u1", workspaces, runner);
  }

  // What each folder ended as, by rel path ("-" for a whole-workspace item).
  static std::map<std::string, std::string> outcomes(const records::ClaimsResult& result) {
    std::map<std::string, std::string> out;
    for (const auto& m : result.claimed) {
      out[m.rel_path] = "claimed " + std::string(records::enum_text(m.match_kind)) + " " +
                        m.version_id + " " + m.version_no.value_or("null");
    }
    for (const auto& c : result.needs_confirmation) out[c.rel_path] = "needs confirmation";
    for (const auto& c : result.conflicts) out[c.rel_path] = "conflict";
    for (const auto& c : result.cloud_missing) out[c.rel_path] = "cloud missing";
    for (const auto& e : result.errors) out[e.rel_path.value_or("-")] = "error " + e.message;
    return out;
  }

  std::optional<db::DatabaseState> state;
  std::vector<CloudReclaimWorkspace> workspaces;
};

TEST_F(ReconcileTest, EveryFolderEndsAsItsRuleSays) {
  auto result = run();
  ASSERT_TRUE(result) << result.error().text;
  const std::map<std::string, std::string> want = {
      {".spaces/ws/fresh", "claimed latest v-fresh 9.9.9"},
      {".spaces/ws/older", "claimed older v-b 2.0.0"},
      {".spaces/ws/claimed", "claimed older v-old null"},
      {".spaces/ws/theirs", "claimed latest v-theirs 9.9.9"},
      {".spaces/ws/unsure", "needs confirmation"},
      {".spaces/ws/taken", "conflict"},
      {".spaces/ws/lonely", "cloud missing"},
      {".spaces/ws/broken", "error 写入归属指针失败: refused by test"},
      {"-", "error 非法 workspace_id: ../x"},
  };
  EXPECT_EQ(outcomes(*result), want);
  // "broken" is not counted even though its row was inserted on the way, because the count covers
  // only the rows that stay.
  EXPECT_EQ(result->created_records, 5u) << "fresh, claimed, unsure, lonely, taken";
  EXPECT_EQ(result->skipped_workspaces, std::vector<std::string>{"absent"});
  // The row and the link of a folder are written in one transaction, so the refused link takes the
  // new row with it. Without that, a failed claim would leave a registered folder behind.
  EXPECT_EQ(skill_id(".spaces/ws/broken"), "") << "its transaction was rolled back";
  EXPECT_EQ(skill_id(".spaces/ws/.hidden"), "");
  EXPECT_NE(skill_id(".spaces/ws/lonely"), "");

  const std::string h_fresh = hash_of(".spaces/ws/fresh");
  const std::string h_older = hash_of(".spaces/ws/older");
  const std::string h_claimed = hash_of(".spaces/ws/claimed");
  const std::string h_theirs = hash_of(".spaces/ws/theirs");
  // Base and latest are separate pairs. A latest match has the same version and hash in both, as
  // for "fresh"; an older match keeps the folder's own content as base and the cloud's newest as
  // latest, as in v-b against v-new for "older". The rows of "mine", "elsewhere" and u2's "theirs"
  // must come out unchanged.
  EXPECT_EQ(links(), (std::vector<std::string>{
                         ".spaces/other/elsewhere|u1|cs-taken|other|team|v1|hash|v1|hash|NULL",
                         ".spaces/ws/claimed|u1|cs-claimed|ws|team|v-old|" + h_claimed +
                             "|v-new|h-new|NULL",
                         ".spaces/ws/fresh|u1|cs-fresh|ws|team|v-fresh|" + h_fresh + "|v-fresh|" +
                             h_fresh + "|NULL",
                         ".spaces/ws/mine|u1|cs-mine|ws|team|v1|hash|v1|hash|NULL",
                         ".spaces/ws/older|u1|cs-older|ws|team|v-b|" + h_older + "|v-new|h-new|NULL",
                         ".spaces/ws/theirs|u1|cs-theirs|ws|team|v-theirs|" + h_theirs +
                             "|v-theirs|" + h_theirs + "|NULL",
                         ".spaces/ws/theirs|u2|cs-theirs|ws|team|v1|hash|v1|hash|NULL",
                     }));
  // One event per link made, and none for the folders that ended as conflict, unconfirmed, missing
  // or failed. The events come in folder name order, although the cloud data lists cs-fresh before
  // cs-claimed.
  EXPECT_EQ(audit(), (std::vector<std::string>{
                         "library_cloud_link_recovered|.spaces/ws/claimed|{\"cloudSkillId\":\"cs-"
                         "claimed\",\"matchKind\":\"older\",\"relPath\":\".spaces/ws/claimed\","
                         "\"versionId\":\"v-old\",\"workspaceId\":\"ws\"}",
                         "library_cloud_link_recovered|.spaces/ws/fresh|{\"cloudSkillId\":\"cs-"
                         "fresh\",\"matchKind\":\"latest\",\"relPath\":\".spaces/ws/fresh\","
                         "\"versionId\":\"v-fresh\",\"workspaceId\":\"ws\"}",
                         "library_cloud_link_recovered|.spaces/ws/older|{\"cloudSkillId\":\"cs-"
                         "older\",\"matchKind\":\"older\",\"relPath\":\".spaces/ws/older\","
                         "\"versionId\":\"v-b\",\"workspaceId\":\"ws\"}",
                         "library_cloud_link_recovered|.spaces/ws/theirs|{\"cloudSkillId\":\"cs-"
                         "theirs\",\"matchKind\":\"latest\",\"relPath\":\".spaces/ws/theirs\","
                         "\"versionId\":\"v-theirs\",\"workspaceId\":\"ws\"}",
                     }));

  // Index files of the linked folders hold the owner's claim as linked now; other owners'
  // claims stay; folders not linked keep their files as written.
  for (const char* name : {"fresh", "older", "claimed", "theirs"}) {
    SCOPED_TRACE(name);
    const auto claim =
        library_store::find_index_claim(root(), std::string(".spaces/ws/") + name, "u1");
    ASSERT_TRUE(claim);
    // For "claimed" this proves a rewrite, because the index file was seeded with "old-id"; for
    // the folders without a file it proves that one was created.
    EXPECT_EQ(claim->library_skill_id, skill_id(std::string(".spaces/ws/") + name));
    EXPECT_EQ(claim->cloud_skill_id, std::string("cs-") + name);
  }
  const auto claimed_file = library_store::read_index_file(index_file("ws", "claimed"));
  ASSERT_TRUE(claimed_file);
  // Still two claims: u1's entry was replaced in its place and not appended, and u2's entry behind
  // it keeps "v-2". The seeded latest version "v-old" has become "v-new".
  ASSERT_EQ(claimed_file->claims.size(), 2u);
  EXPECT_EQ(claimed_file->claims[1].base_version, "v-2");
  EXPECT_EQ(claimed_file->claims[0].latest_cloud_version, "v-new");
  // Registering a folder does not create an index file; that comes only with a link.
  EXPECT_FALSE(stdfs::exists(index_file("ws", "lonely")));
}

TEST_F(ReconcileTest, CandidatesCarryTheFolderAndTheCloudSkill) {
  auto result = run();
  ASSERT_TRUE(result) << result.error().text;
  const json whole = json::parse(records::to_json(*result));
  const std::string unsure_hash = hash_of(".spaces/ws/unsure");
  // Local and cloud values stand side by side so the page can show both: the title comes from
  // SKILL.md, the cloud name from the listing. Listing fields without a value are written as null
  // and not left out.
  EXPECT_EQ(whole["needsConfirmation"],
            json::parse(R"([{"relPath": ".spaces/ws/unsure", "localTitle": "Skill 4.0.0",
                "slug": "unsure", "workspaceId": "ws", "workspaceType": "team",
                "cloudSkillId": "cs-unsure", "cloudSkillName": "Unsure", "cloudSlug": "unsure",
                "localHash": ")" + unsure_hash + R"(",
                "localUpdatedAt": "2023-11-14T22:13:20+00:00", "cloudLatestVersionId": "v-u2",
                "cloudLatestVersionNo": "9.9.9", "cloudLatestHash": "h-u2",
                "listing": {"name": "Unsure", "description": null, "icon": null,
                            "version": null, "tags": ["ai-agent"]}}])"));
  // With no cloud skill to name, these items have no cloud keys at all, unlike the candidates
  // above; the whole-array comparison would fail on an extra null key.
  EXPECT_EQ(whole["cloudMissing"],
            json::parse(R"([{"relPath": ".spaces/ws/lonely", "localTitle": "Skill 5.0.0",
                "slug": "lonely", "workspaceId": "ws", "workspaceType": "team",
                "localHash": ")" + hash_of(".spaces/ws/lonely") + R"("}])"));
  // cs-taken was sent without a listing, so both keys are present but null. They must exist, since
  // a const json object cannot add a missing key on access.
  EXPECT_EQ(whole["conflicts"][0]["cloudSkillName"], nullptr);
  EXPECT_EQ(whole["conflicts"][0]["listing"], nullptr);
  // The refused workspace id is the first error although "../x" is requested last, so it is
  // recorded before the failed link of "broken".
  EXPECT_EQ(whole["errors"][0], json::parse(R"({"relPath": null, "message": "非法 workspace_id: ../x"})"));
}

// Repeats the call on the library the first run left. Folders linked then must drop out, while the
// unresolved ones are reported again, now with rows from the first run. "broken" fails anew and is
// rolled back again, so the created count stays zero.
TEST_F(ReconcileTest, ASecondRunListsTheLinkedFoldersNoMore) {
  ASSERT_TRUE(run());
  const auto links_after_first = links();
  const auto audit_after_first = audit();
  const std::string fresh_index = index_text("ws", "fresh");
  auto second = run();
  ASSERT_TRUE(second) << second.error().text;
  EXPECT_TRUE(second->claimed.empty());
  EXPECT_EQ(second->created_records, 0u);
  const std::map<std::string, std::string> want = {
      {".spaces/ws/unsure", "needs confirmation"},
      {".spaces/ws/taken", "conflict"},
      {".spaces/ws/lonely", "cloud missing"},
      {".spaces/ws/broken", "error 写入归属指针失败: refused by test"},
      {"-", "error 非法 workspace_id: ../x"},
  };
  EXPECT_EQ(outcomes(*second), want);
  EXPECT_EQ(links(), links_after_first);
  EXPECT_EQ(audit(), audit_after_first);
  // Compares the raw text, so even a rewrite that changed only a timestamp in the claim would
  // show.
  EXPECT_EQ(index_text("ws", "fresh"), fresh_index);
}

TEST_F(ReconcileTest, TheLockIsFreeWhileFoldersAreRegisteredAndTheMatchRechecks) {
  // Another command links "theirs" for u1 while the folders are being read.
  const std::string theirs = skill_id(".spaces/ws/theirs");
  // Lets the folder work finish, then adds a competing link before control returns to the
  // reconcile. This is the gap between reading the folders and matching them, in which an earlier
  // look at the links has gone stale.
  const BlockingRunner meanwhile = [&](const std::function<void()>& work) {
    work();
    // The insert runs on its own thread, as another command would, and needs the database lock. If
    // the reconcile held that lock around the runner, this thread could not get it and the join
    // below would wait on it.
    std::thread other([&] {
      auto guard = state->lock();
      ASSERT_TRUE(guard);
      ASSERT_TRUE((*guard)->execute(
          "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, "
          "cloud_skill_id, workspace_id, workspace_type, base_version, base_hash, "
          "latest_cloud_version, latest_cloud_hash) VALUES (?1, 'u1', 'cs-other', 'ws', 'team', "
          "'v', 'h', 'v', 'h')",
          theirs));
    });
    // Joining here ensures the competing row is stored before the matching starts, so the outcome
    // does not depend on thread timing.
    other.join();
  };
  auto result = run(meanwhile);
  ASSERT_TRUE(result) << result.error().text;
  // The folder was open to u1 when the call began, so a claim based on that first look would
  // replace cs-other with cs-theirs. The links have to be read again under the lock.
  EXPECT_FALSE(outcomes(*result).contains(".spaces/ws/theirs"));
  EXPECT_EQ(db::testing::scalar(db(), "SELECT cloud_skill_id FROM library_skill_attributions "
                                      "WHERE owner_user_id = 'u1' AND library_skill_id = '" +
                                          theirs + "'"),
            "cs-other");
  // The competing link was inserted by plain SQL, which writes no index file, so a claim found
  // here could only come from the reconcile.
  EXPECT_FALSE(library_store::find_index_claim(root(), ".spaces/ws/theirs", "u1"));
}

TEST_F(ReconcileTest, WholeCallFailuresWriteNothing) {
  const auto before = all_rows();
  const auto tree = home_snapshot();
  // With no workspace requested the call succeeds with empty lists. The exact text also fixes the
  // key order and shows that empty lists are written as [].
  workspaces = {};
  auto empty = run();
  ASSERT_TRUE(empty);
  EXPECT_EQ(records::to_json(*empty),
            R"({"claimed":[],"createdRecords":0,"needsConfirmation":[],"conflicts":[],)"
            R"("cloudMissing":[],"skippedWorkspaces":[],"errors":[]})");

  workspaces = {{"ws", CloudWorkspaceType::Team, {}}};
  // Moving the library away makes the root unavailable without destroying it; it is moved back
  // before the snapshots are compared, so the paths match again.
  stdfs::rename(root(), home() / "moved");
  auto unavailable = run();
  ASSERT_FALSE(unavailable);
  EXPECT_TRUE(unavailable.error().text.starts_with("库目录不可用: ")) << unavailable.error().text;
  stdfs::rename(home() / "moved", root());
  EXPECT_EQ(all_rows(), before);
  EXPECT_EQ(home_snapshot(), tree);

  // A runner that drops the work leaves no folder data. The call has to fail then, since going on
  // would treat the library as if it held no folders.
  const BlockingRunner never = [](const std::function<void()>&) {};
  auto not_run = run(never);
  ASSERT_FALSE(not_run);
  EXPECT_EQ(all_rows(), before);
}

TEST(SelectAttributedSpacePathsTest, OnlyTheOwnersLinksInRequestedSpaces) {
  auto skill = [](std::string id, std::string rel_path) {
    records::LibrarySkillRecord record;
    record.id = std::move(id);
    record.rel_path = std::move(rel_path);
    return record;
  };
  // The paths are near misses: "ws-1" shares its beginning with "ws", ".spacesx" with ".spaces",
  // "flat" lies in no space, and ".spaces/ws" is the space folder itself.
  const std::vector<records::LibrarySkillRecord> skills = {
      skill("a", ".spaces/ws/a"),   skill("b", ".spaces/ws-1/b"), skill("c", ".spaces/ws"),
      skill("d", "flat"),           skill("e", ".spacesx/ws/e"),  skill("f", ".spaces/ws/f"),
      skill("g", ".spaces/other/g")};
  std::unordered_map<std::string, records::AttributionRecord> links;
  // "f" gets no link and so must stay out although its space is requested. The records are empty,
  // because only the presence of a link under the skill id counts.
  for (const char* id : {"a", "b", "c", "d", "e", "g"}) links[id] = {};
  EXPECT_EQ(select_attributed_space_paths(skills, links, {"ws"}),
            (std::set<std::string>{".spaces/ws", ".spaces/ws/a"}));
  // The empty id must select nothing; in particular it must not pull in "flat", which has no
  // space.
  EXPECT_EQ(select_attributed_space_paths(skills, links, {"ws-1", "other", ""}),
            (std::set<std::string>{".spaces/ws-1/b", ".spaces/other/g"}));
}

}  // namespace
}  // namespace velmor::cloud
