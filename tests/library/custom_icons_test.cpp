// Custom icons: the icon written as "custom", the cloud icon applied only to a linked skill with
// the listing kept in step (or left stale), and the folder's own icon never replacing it.
#include "library/custom_icons.h"

#include <gtest/gtest.h>

#include "db/library_skill_icon_rows.h"
#include "db/library_skill_rows.h"
#include "db/rows_fixture.h"
#include "library/listing_hash.h"

namespace velmor::library {
namespace {

// Checks icon changes purely through table rows: each test starts with one skill, "s1", that alice
// has linked to the cloud skill "cloud-1". Comparing alice's stored listing hash with one computed
// from the current row tells whether her listing counts as synced.
class CustomIconsTest : public db::testing::RowsTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the rows are inserted into what it prepares.
    RowsTest::SetUp();
    add_skill_row("s1", "skill-one");
    add_attribution_row("s1", "alice", "cloud-1", "w1");
  }
  std::string skill(std::string_view column_name) {
    return column("library_skills", column_name, "id", "s1");
  }
  // Selecting by owner alone is enough because the fixture gives alice a single attribution row.
  std::string alice_hash() {
    return column("library_skill_attributions", "listing_hash", "owner_user_id", "alice");
  }
  // Computed from the row as it is at the time of the call, so call it after the change under
  // test.
  std::string current_listing_hash() {
    auto record = db::library_skill_by_id(db(), "s1");
    EXPECT_TRUE(record && *record);
    return compute_listing_hash(**record);
  }
};

TEST_F(CustomIconsTest, SettingStoresACustomIconAndAnAbsentBlobClearsTheOldOne) {
  ASSERT_TRUE(
      db::set_library_skill_custom_icon(db(), "s1", "Icon 07", "blob:" + std::string(64, 'a')));
  EXPECT_EQ(skill("icon"), "Icon 07");
  EXPECT_EQ(skill("icon_blob_ref"), "blob:" + std::string(64, 'a'));
  EXPECT_EQ(skill("icon_source"), "custom");
  EXPECT_TRUE(db::testing::is_engine_time(skill("updated_at")));

  // The empty last argument must overwrite the earlier blob reference with NULL, not leave it
  // standing beside the new icon.
  ASSERT_TRUE(db::set_library_skill_custom_icon(db(), "s1", "local:" + std::string(64, 'b'), {}));
  EXPECT_EQ(skill("icon"), "local:" + std::string(64, 'b'));
  EXPECT_EQ(skill("icon_blob_ref"), "NULL");
  // The listing hash is not this command's business.
  EXPECT_EQ(alice_hash(), "NULL");
}

TEST_F(CustomIconsTest, UnknownSkillChangesNothingAndSucceeds) {
  const auto before = all_rows();
  EXPECT_TRUE(db::set_library_skill_custom_icon(db(), "nobody", "Icon 01", {}));
  EXPECT_EQ(all_rows(), before);
}

TEST_F(CustomIconsTest, FolderIconNeverReplacesACustomOne) {
  // An icon from the folder goes in first, so the test also shows that a custom icon may replace
  // it, while the reverse is refused.
  ASSERT_TRUE(db::set_library_skill_author_icon(db(), "s1", "author.png"));
  ASSERT_TRUE(apply_cloud_icon(db(), "alice", "cloud-1", "Icon 02", {}));
  ASSERT_TRUE(db::set_library_skill_author_icon(db(), "s1", "changed.png"));
  // An absent folder icon must not clear the custom one either.
  ASSERT_TRUE(db::set_library_skill_author_icon(db(), "s1", std::nullopt));
  EXPECT_EQ(skill("icon"), "Icon 02");
  EXPECT_EQ(skill("icon_source"), "custom");
}

TEST_F(CustomIconsTest, CloudIconForAnUnlinkedCloudSkillAnswersFalseAndWritesNothing) {
  const auto before = all_rows();
  // Each pair gets one half right: alice with another cloud skill, then bob with alice's. The link
  // has to match on both.
  for (auto [owner, cloud] : {std::pair{"alice", "cloud-2"}, std::pair{"bob", "cloud-1"}}) {
    SCOPED_TRACE(std::string(owner) + " " + cloud);
    auto applied = apply_cloud_icon(db(), owner, cloud, "Icon 01", {});
    // "Not linked" is a successful answer of false, not an error.
    ASSERT_TRUE(applied) << applied.error().text;
    EXPECT_FALSE(*applied);
  }
  EXPECT_EQ(all_rows(), before);
}

TEST_F(CustomIconsTest, CloudIconOnAListingNeverSyncedRecordsItAsSynced) {
  auto applied =
      apply_cloud_icon(db(), "alice", "cloud-1", "Icon 05", "blob:" + std::string(64, 'e'));
  ASSERT_TRUE(applied) << applied.error().text;
  EXPECT_TRUE(*applied);
  EXPECT_EQ(skill("icon"), "Icon 05");
  EXPECT_EQ(skill("icon_source"), "custom");
  // Before the call this hash was NULL; applying the icon stores the hash of the row that already
  // has the new icon.
  EXPECT_EQ(alice_hash(), current_listing_hash());
}

TEST_F(CustomIconsTest, CloudIconKeepsASyncedListingSyncedAndAStaleOneStale) {
  ASSERT_TRUE(store_listing_hash(db(), "s1", "alice"));
  ASSERT_TRUE(
      apply_cloud_icon(db(), "alice", "cloud-1", "Icon 05", "blob:" + std::string(64, 'e')));
  EXPECT_EQ(alice_hash(), current_listing_hash());

  // A local edit since the last sync makes the listing stale; a cloud icon does not hide that.
  ASSERT_TRUE(db().execute("UPDATE library_skills SET display_name = 'edited' WHERE id = 's1'"));
  const std::string stale = alice_hash();
  // Makes sure the edit really changes the computed hash; without that the last check would prove
  // nothing.
  ASSERT_NE(stale, current_listing_hash());
  ASSERT_TRUE(
      apply_cloud_icon(db(), "alice", "cloud-1", "Icon 06", "blob:" + std::string(64, 'f')));
  EXPECT_EQ(skill("icon"), "Icon 06");
  // The old hash stays, so the listing still differs from the row and the local edit is still seen
  // as not synced.
  EXPECT_EQ(alice_hash(), stale);
}

}  // namespace
}  // namespace velmor::library
