// Clearing an attribution: one owner's link and index claim go, another owner's stay; an unknown
// skill touches nothing; deployments go first on request and the first refusal stops everything
// after it; index failures never fail the call.
#include "cloud/attribution_clear.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cloud/claims_world.h"
#include "library_store/index_files.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"
#include "watcher/watcher_suppression.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;

// An index file of skill `id` at .spaces/ws/x with claims of u1 and u2, as a literal text.
std::string two_claims(const std::string& id) {
  // Both claims are complete apart from the owner, so a test that clears one can tell from the
  // owner names alone which claim was taken out. The separator is empty for u1 and a comma for u2,
  // which keeps the array valid JSON.
  std::string claims;
  for (const char* owner : {"u1", "u2"}) {
    claims += std::string(claims.empty() ? "" : ", ") + R"({"ownerUserId": ")" + owner +
              R"(", "librarySkillId": ")" + id +
              R"(", "cloudSkillId": "c", "workspaceId": "ws", "workspaceType": "team", )"
              R"("baseVersion": "v", "baseHash": "h", "latestCloudVersion": "v", )"
              R"("latestCloudHash": "h", "listingHash": null, "updatedAt": "2024-01-01T00:00:00+00:00"})";
  }
  return R"({"schemaVersion": 1, "relPath": ".spaces/ws/x", "claims": [)" + claims + "]}";
}

// Each test starts with one skill that u1 and u2 both link, under different cloud skills, and an
// index file that claims it for both. No deployment exists until a test makes one.
class ClearAttributionTest : public ::testing::Test, public testing::ClaimsWorld {
 protected:
  void SetUp() override {
    id = add_skill(".spaces/ws/x");
    link(id, "u1", "cs-1");
    link(id, "u2", "cs-2");
    write_index("ws", "x", two_claims(id));
  }
  // The owner defaults to u1, so u2 is the bystander whose link and claim must survive unless a
  // test names it.
  Result<void> clear(const std::string& skill, bool also_remove, std::string owner = "u1") {
    deploy::DeployEnv env{db(), root(), suppression};
    return clear_library_skill_attribution(env, owner, skill, also_remove);
  }
  // A file that is absent or cannot be read gives an empty list too, so a test that expects the
  // file to be gone checks the path itself.
  std::vector<std::string> owners_in_index() {
    std::vector<std::string> owners;
    if (const auto file = library_store::read_index_file(index_file("ws", "x"))) {
      for (const auto& claim : file->claims) owners.push_back(claim.owner_user_id);
    }
    return owners;
  }
  watcher::WatcherSuppression suppression;
  std::string id;
};

TEST_F(ClearAttributionTest, OneOwnerGoesTheOtherStays) {
  const std::string deployment = link_deployment(id, claude_skills() / "x");
  ASSERT_TRUE(clear(id, false));
  // The whole row is compared, so a clear that kept u2's link but altered its versions or hashes
  // would fail here as well.
  EXPECT_EQ(links(), std::vector<std::string>{".spaces/ws/x|u2|cs-2|ws|team|v1|hash|v1|hash|NULL"});
  EXPECT_EQ(owners_in_index(), std::vector<std::string>{"u2"});
  EXPECT_EQ(deployment_rows().size(), 1u) << "deployments stay unless asked";
  EXPECT_TRUE(stdfs::is_symlink(claude_skills() / "x"));

  // No link left for u1: still null, and the claim (if any) is cleared all the same.
  write_index("ws", "x", two_claims(id));
  // Both claims were just put back while u1 has no link row. The call must still drop u1's claim,
  // so it may not return early when it finds no link to delete.
  ASSERT_TRUE(clear(id, false));
  EXPECT_EQ(owners_in_index(), std::vector<std::string>{"u2"});

  // The last claim goes with its file.
  ASSERT_TRUE(clear(id, false, "u2"));
  EXPECT_TRUE(links().empty());
  EXPECT_FALSE(stdfs::exists(index_file("ws", "x")));
  // Clearing attribution gives up ownership, not content: with both owners gone, the folder and
  // its library row are still there.
  EXPECT_TRUE(stdfs::is_directory(root() / ".spaces/ws/x")) << "the skill stays";
  EXPECT_NE(skill_id(".spaces/ws/x"), "");
}

TEST_F(ClearAttributionTest, AnUnknownSkillTouchesNothing) {
  const auto rows = all_rows();
  const auto tree = home_snapshot();
  // Asked to remove deployments as well, an unknown id is still a success that changes neither
  // rows nor files; the empty id is tried without that request.
  ASSERT_TRUE(clear("unknown", true));
  ASSERT_TRUE(clear("", false));
  EXPECT_EQ(all_rows(), rows);
  EXPECT_EQ(home_snapshot(), tree);
}

TEST_F(ClearAttributionTest, DeploymentsGoFirstAndTheFirstRefusalStopsTheRest) {
  const std::string first = link_deployment(id, claude_skills() / "x");
  const std::string second = copy_deployment(id, codex_skills() / "x");
  const std::string third = link_deployment(id, home() / "third" / "x");
  int n = 0;
  for (const std::string& deployment : {first, second, third}) {
    // Gives the three deployments the dates 2024-01-01, 02 and 03, so the order of removal is
    // fixed by the data and not by how quickly the rows were inserted.
    ASSERT_TRUE(db().execute("UPDATE skill_deployments SET created_at = ?2 WHERE id = ?1",
                             deployment, "2024-01-0" + std::to_string(++n)));
  }
  // The copy's target became a real file.
  stdfs::remove_all(codex_skills() / "x");
  // A plain file now stands where the copied folder was. Removal must refuse it, which makes the
  // second of three deployments the one that fails.
  velmor::testing::write_file(codex_skills() / "x", "file");
  auto refused = clear(id, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "目标是真实文件，本应用从不部署裸文件，拒绝操作");
  // exists follows a symlink and is false for a dangling one, so is_symlink is asked too; together
  // they show that nothing is left at the path.
  EXPECT_FALSE(stdfs::exists(claude_skills() / "x") || stdfs::is_symlink(claude_skills() / "x"));
  // Of three rows the first is gone; the refused one and the one after it remain.
  EXPECT_EQ(deployment_rows().size(), 2u);
  EXPECT_TRUE(stdfs::is_symlink(home() / "third" / "x"));
  EXPECT_EQ(links().size(), 2u) << "the link stays";
  EXPECT_EQ(owners_in_index(), (std::vector<std::string>{"u1", "u2"}));

  stdfs::remove(codex_skills() / "x");
  // With the file out of the way the same call can be repeated. It picks up the two remaining
  // deployments and then reaches the link, leaving u2's alone.
  ASSERT_TRUE(clear(id, true));
  EXPECT_TRUE(deployment_rows().empty());
  EXPECT_FALSE(stdfs::is_symlink(home() / "third" / "x"));
  EXPECT_EQ(links().size(), 1u);
}

TEST_F(ClearAttributionTest, AnIndexThatCannotBeRewrittenDoesNotFailTheCall) {
  const stdfs::path folder = index_file("ws", "x").parent_path();
  // Mode 0500 still lets the folder be listed and its files read, but no entry can be created,
  // renamed or deleted in it. The mode is put back before the assertions, so a failed one does not
  // leave a locked folder behind.
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
  auto cleared = clear(id, false);
  ::chmod(folder.c_str(), 0700);
  ASSERT_TRUE(cleared) << cleared.error().text;
  EXPECT_EQ(links().size(), 1u);
  // Root is not held back by permission bits, so under root the rewrite may succeed and the old
  // claims cannot be expected.
  if (::geteuid() != 0) {
    EXPECT_EQ(owners_in_index(), (std::vector<std::string>{"u1", "u2"})) << "left for a refresh";
  }
}

}  // namespace
}  // namespace velmor::cloud
