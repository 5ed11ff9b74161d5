// The two writes of a claim: the folder's row brought up to its content (or inserted), and the
// owner's attribution with baseline, newest version and listing.
#include "cloud/claim_writes.h"

#include <gtest/gtest.h>

#include "cloud/claims_world.h"
#include "db/db_test_support.h"
#include "db/library_skill_rows.h"
#include "library/record_from_folder.h"

namespace velmor::cloud {
namespace {

using records::CloudSkillListing;
using records::CloudWorkspaceType;

// The helpers read back what a write left behind and rebuild a record from the folder, so tests
// can pass the stored and the current state side by side.
class ClaimWritesTest : public ::testing::Test, public testing::ClaimsWorld {
 protected:
  // EXPECT is used because ASSERT cannot return from a function with a value; a missing row is
  // reported and an empty record lets the test go on.
  records::LibrarySkillRecord stored(const std::string& id) {
    auto row = db::library_skill_by_id(db(), id);
    EXPECT_TRUE(row && *row);
    return row && *row ? **row : records::LibrarySkillRecord{};
  }
  // Reads the folder as it is at the moment of the call, so it must come after any rewrite of
  // SKILL.md that the test wants to see.
  records::LibrarySkillRecord from_folder(const std::string& rel_path) {
    auto built = library::build_library_skill_record(root() / rel_path, rel_path, "x");
    EXPECT_TRUE(built);
    return built ? built->record : records::LibrarySkillRecord{};
  }
  // Includes updated_at, so even a write that stores the same values with a new timestamp shows as
  // a change.
  std::string row_state(const std::string& id) {
    return db::testing::scalar(
        db(), "SELECT title || '|' || coalesce(version, '-') || '|' || coalesce(display_name, "
              "'-') || '|' || updated_at FROM library_skills WHERE id = '" + id + "'");
  }
};

TEST_F(ClaimWritesTest, RefreshWritesOnlyWhenTheContentChanged) {
  const std::string id = add_skill(".spaces/ws/x", testing::skill_md("1.0.0"));
  // "Mine" stands for a value that does not come from the folder, and the fixed old timestamp
  // makes any later write visible.
  ASSERT_TRUE(db().execute("UPDATE library_skills SET display_name = 'Mine', updated_at = "
                           "'2024-01-01 00:00:00' WHERE id = ?1", id));
  const std::string before = row_state(id);
  // The folder is as it was when its row was added, so the hash matches the stored one and the row
  // must stay untouched, timestamp included.
  ASSERT_TRUE(refresh_library_skill_content(db(), stored(id), from_folder(".spaces/ws/x"), false,
                                            hash_of(".spaces/ws/x")));
  EXPECT_EQ(row_state(id), before);

  library::testing::write_skill_folder(root() / ".spaces/ws/x", testing::skill_md("2.0.0"));
  const std::string hash = hash_of(".spaces/ws/x");
  ASSERT_TRUE(refresh_library_skill_content(db(), stored(id), from_folder(".spaces/ws/x"), false,
                                            hash));
  // Title and version follow the new SKILL.md while the display name survives. The comparison
  // stops before updated_at, whose new value is not known in advance.
  EXPECT_TRUE(row_state(id).starts_with("Skill 2.0.0|2.0.0|Mine|")) << row_state(id);
  EXPECT_NE(row_state(id), before);
  EXPECT_EQ(stored(id).content_hash, hash);

  // From here updates of the skill table fail, which reaches the error path; the content is
  // changed again first, because unchanged content would skip the write and succeed.
  refuse("UPDATE", "library_skills");
  library::testing::write_skill_folder(root() / ".spaces/ws/x", testing::skill_md("3.0.0"));
  auto refused = refresh_library_skill_content(db(), stored(id), from_folder(".spaces/ws/x"),
                                               false, hash_of(".spaces/ws/x"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "刷新库内容失败: refused by test");

  add_folder(".spaces/ws/new");
  const auto fresh = from_folder(".spaces/ws/new");
  // With the flag true the record is inserted, so stored and rebuilt record are the same.
  // Repeating the call meets the row from the first and must report the insert error, not quietly
  // update.
  ASSERT_TRUE(refresh_library_skill_content(db(), fresh, fresh, true, fresh.content_hash));
  auto again = refresh_library_skill_content(db(), fresh, fresh, true, fresh.content_hash);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().text.starts_with("写入库记录失败: ")) << again.error().text;
}

TEST_F(ClaimWritesTest, AttributionTakesBaseThenLatestAndKeepsCreatedAtAndListingHash) {
  const std::string id = add_skill(".spaces/ws/x");
  const std::string other = add_skill(".spaces/ws/y");
  const ClaimLink first{id, "u1", "ws", CloudWorkspaceType::Creator, "cs-1"};
  // Base and latest differ on purpose: v1 with h1 must land in the base columns and v3 with h3 in
  // the latest ones, so swapped arguments would show. Without a listing its hash stays NULL.
  ASSERT_TRUE(upsert_attribution(db(), first, {"v1", "h1", "1.0.0"}, {"v3", "h3", {}}, {}));
  EXPECT_EQ(links(), std::vector<std::string>{".spaces/ws/x|u1|cs-1|ws|creator|v1|h1|v3|h3|NULL"});

  ASSERT_TRUE(db().execute("UPDATE library_skill_attributions SET created_at = '2020-01-01', "
                           "listing_hash = 'kept'"));
  const ClaimLink again{id, "u1", "ws-2", CloudWorkspaceType::Team, "cs-2"};
  // The same skill and owner again: workspace, type, cloud skill and both versions are replaced in
  // the one row, while the planted creation date and listing hash are kept, since no new listing
  // is given.
  ASSERT_TRUE(upsert_attribution(db(), again, {"v5", "h5", {}}, {"v5", "h5", {}}, {}));
  EXPECT_EQ(links(), std::vector<std::string>{".spaces/ws/x|u1|cs-2|ws-2|team|v5|h5|v5|h5|kept"});
  EXPECT_EQ(db::testing::scalar(db(), "SELECT created_at FROM library_skill_attributions"),
            "2020-01-01");

  // The same owner already links cs-2 to the first skill, so a second skill cannot take it; the
  // conflict comes back as an error of the write.
  auto taken = upsert_attribution(db(), {other, "u1", "ws", CloudWorkspaceType::Team, "cs-2"},
                                  {"v1", "h1", {}}, {"v1", "h1", {}}, {});
  ASSERT_FALSE(taken);
  EXPECT_TRUE(taken.error().text.starts_with("写入归属指针失败: ")) << taken.error().text;
}

TEST_F(ClaimWritesTest, TheListingShowsTheBaseVersionNumber) {
  // The listing carries 2.0.0, the number of the newest version, so each display version below
  // shows whether it was taken from the listing or from the base.
  const CloudSkillListing listing{"Reports", std::nullopt, std::nullopt, "2.0.0", std::nullopt};
  struct Case {
    const char* name;
    records::CloudVersionRef base;  // version_id, version_no, content_hash
    std::optional<CloudSkillListing> listing;
    // Base A is older than the newest version B. With a number of its own A shows 1.0.0; without
    // one the listing's 2.0.0 is used. When the base is B, the listing's number wins even though
    // the base says 1.0.0.
    const char* display;  // "name|version" shown afterwards
  } const cases[] = {
      {"older base with a number", {"A", "1.0.0", "ha"}, listing, "Reports|1.0.0"},
      {"older base without a number", {"A", std::nullopt, "ha"}, listing, "Reports|2.0.0"},
      {"base is latest", {"B", "1.0.0", "hb"}, listing, "Reports|2.0.0"},
      {"no listing", {"A", "1.0.0", "ha"}, std::nullopt, "NULL|NULL"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh skill and cloud id for each case, because one owner cannot link a cloud skill twice
    // and an earlier case's display values would otherwise remain.
    const std::string id = add_skill(".spaces/ws/s" + std::to_string(++n));
    const std::string cloud_id = "cs-" + std::to_string(n);
    const ClaimLink claim{id, "u1", "ws", CloudWorkspaceType::Team, cloud_id};
    ASSERT_TRUE(upsert_attribution(db(), claim,
                                   {c.base.version_id, c.base.content_hash, c.base.version_no},
                                   {"B", "hb", "2.0.0"}, c.listing));
    EXPECT_EQ(db::testing::scalar(db(), "SELECT coalesce(display_name, 'NULL') || '|' || "
                                        "coalesce(display_version, 'NULL') FROM library_skills "
                                        "WHERE id = '" + id + "'"),
              c.display);
  }
}

}  // namespace
}  // namespace velmor::cloud
