// Completing a claim, marking a listing synced and observing cloud versions: the attribution
// rows each writes, and what each refuses without writing.
#include "cloud/claim_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/version_observation.h"
#include "db/db_test_support.h"
#include "db/rows_fixture.h"
#include "library/listing_hash.h"

namespace velmor::cloud {
namespace {

using records::CloudWorkspaceType;

// Two skills without links are the starting point. s1 has a display name of its own, so its
// listing hash is computed from a record that differs from a plain row.
class ClaimCompletionTest : public db::testing::RowsTest {
 protected:
  void SetUp() override {
    RowsTest::SetUp();
    add_skill_row("s1", ".spaces/ws/s1");
    add_skill_row("s2", ".spaces/ws/s2");
    ASSERT_TRUE(db().execute("UPDATE library_skills SET display_name = 'Shown' WHERE id = 's1'"));
  }
  // Every column a claim may touch in one line, ordered by skill and owner so results compare as
  // lists. A NULL listing hash reads as "-", because joining with NULL could hide it.
  std::vector<std::string> links() {
    return db::testing::rows(
        db(),
        "SELECT library_skill_id, owner_user_id, cloud_skill_id, workspace_id, workspace_type, "
        "base_version, base_hash, latest_cloud_version, latest_cloud_hash, created_at, "
        "coalesce(listing_hash, '-') FROM library_skill_attributions ORDER BY "
        "library_skill_id, owner_user_id");
  }
  // Computes the expected hash from the row as it is stored now, so the tests hold no literal that
  // would go stale with the fixture. A failed or empty lookup gives "", which then fails the
  // comparison.
  std::string listing_hash_of(const std::string& id) {
    auto record = db::library_skill_by_id(db(), id);
    return record && *record ? library::compute_listing_hash(**record) : "";
  }
};

db::AttributionUpsert claim(std::string skill, std::string cloud_skill, std::string version,
                            CloudWorkspaceType type = CloudWorkspaceType::Personal) {
  // The hash is made before version is moved from below. "v1" gives "hash-v1", so a row shows at a
  // glance which claim its hashes came from.
  std::string hash = "hash-" + version;
  return db::AttributionUpsert{
      std::move(skill),   "u1",           std::move(cloud_skill), "ws", type,
      std::move(version), std::move(hash)};
}

TEST_F(ClaimCompletionTest, ClaimWritesBaseAndLatestAndTheListingHash) {
  // The first claim creates the row; the update after it plants an old creation date and listing
  // hash, so the second claim shows which of the two it keeps.
  ASSERT_TRUE(complete_library_skill_claim(db(), claim("s1", "cs-1", "v1")));
  ASSERT_TRUE(
      db().execute("UPDATE library_skill_attributions SET created_at = '2024-01-01', "
                   "listing_hash = 'old'"));
  ASSERT_TRUE(
      complete_library_skill_claim(db(), claim("s1", "cs-1", "v2", CloudWorkspaceType::Creator)));
  // The second claim overwrites workspace type, base and latest, and replaces the planted hash
  // "old" with the current one, but the planted creation date stays.
  EXPECT_EQ(links(), std::vector<std::string>{"s1|u1|cs-1|ws|creator|v2|hash-v2|v2|hash-v2|"
                                              "2024-01-01|" +
                                              listing_hash_of("s1")});
}

TEST_F(ClaimCompletionTest, RefusalsWriteNothing) {
  ASSERT_TRUE(complete_library_skill_claim(db(), claim("s1", "cs-1", "v1")));
  const auto before = all_rows();
  struct Case {
    std::string name;
    db::AttributionUpsert claim;
    std::string want;
  };
  // s1 is already linked to cs-1 for u1. The cases try to point it at another cloud skill, claim a
  // skill without a row, and give cs-1 to s2 while s1 holds it.
  const std::vector<Case> cases = {
      {"another cloud identity", claim("s1", "cs-other", "v9"),
       "该技能已归属其他云端身份，请先移出本地库后再重新发布"},
      {"unknown library skill", claim("nope", "cs-2", "v1"), "库记录不存在"},
      {"cloud skill linked to another skill", claim("s2", "cs-1", "v1"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto claimed = complete_library_skill_claim(db(), c.claim);
    ASSERT_FALSE(claimed);
    // An empty want means that the refusal itself is required but its text is left open.
    if (!c.want.empty()) {
      EXPECT_EQ(claimed.error().text, c.want);
    }
    EXPECT_EQ(all_rows(), before);
  }
}

TEST_F(ClaimCompletionTest, ListingSyncedStoresTheCurrentHashOrNothing) {
  add_attribution_row("s1", "u1", "cs-1", "ws");
  const auto before = all_rows();
  // An owner without a link and a skill without a row both count as success, and neither creates
  // an attribution.
  ASSERT_TRUE(mark_library_skill_listing_synced(db(), "s1", "u2"));
  ASSERT_TRUE(mark_library_skill_listing_synced(db(), "nope", "u1"));
  EXPECT_EQ(all_rows(), before);
  ASSERT_TRUE(mark_library_skill_listing_synced(db(), "s1", "u1"));
  EXPECT_EQ(column("library_skill_attributions", "listing_hash", "library_skill_id", "s1"),
            listing_hash_of("s1"));
}

TEST_F(ClaimCompletionTest, ObservationRecordsLatestAndCatchesUpTheBaseline) {
  // s1's content is hash-s1; two owners link it to cs-1, one owner links s2 to cs-2.
  add_attribution_row("s1", "u1", "cs-1", "ws");
  add_attribution_row("s1", "u2", "cs-1", "ws");
  add_attribution_row("s2", "u1", "cs-2", "ws");
  // u2's baseline already has the content of s1 but under another version name, while u1's
  // baseline hash still differs from it.
  ASSERT_TRUE(
      db().execute("UPDATE library_skill_attributions SET base_hash = 'hash-s1', "
                   "base_version = 'v-old' WHERE owner_user_id = 'u2'"));
  // The first hash equals the local content of s1, the second differs from that of s2, and the
  // third names a cloud skill nobody links, which must not fail the batch.
  const std::vector<records::LibraryCloudObservation> seen = {
      {"cs-1", "v5", "hash-s1"}, {"cs-2", "v7", "elsewhere"}, {"cs-none", "v1", "x"}};
  ASSERT_TRUE(observe_library_cloud_versions(db(), seen));
  // Latest moves for all three links. The baseline follows just for u1 of s1, whose local content
  // equals the observed hash while its base hash did not; s2 keeps v1 and h1, since its content is
  // not what the cloud now has.
  EXPECT_EQ(
      db::testing::rows(db(),
                        "SELECT library_skill_id, owner_user_id, base_version, base_hash, "
                        "latest_cloud_version, latest_cloud_hash FROM "
                        "library_skill_attributions ORDER BY library_skill_id, "
                        "owner_user_id"),
      (std::vector<std::string>{"s1|u1|v5|hash-s1|v5|hash-s1",
                                // the baseline already has this content: not rewritten
                                "s1|u2|v-old|hash-s1|v5|hash-s1", "s2|u1|v1|h1|v7|elsewhere"}));
  const auto before = all_rows();
  // An empty list is a success without any write.
  ASSERT_TRUE(observe_library_cloud_versions(db(), {}));
  EXPECT_EQ(all_rows(), before);
}

}  // namespace
}  // namespace velmor::cloud
