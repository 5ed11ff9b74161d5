// Applying a cloud listing to a library skill, filling or overwriting, and when the listing is
// then recorded as synced for the owner.
#include "cloud/listing_apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"

namespace velmor::cloud {
namespace {

using records::CloudSkillListing;
using Tags = std::vector<std::string>;
using Text = std::optional<std::string>;

// Prepares one skill, s1, linked to owner u1 through an attribution row. Tests apply a listing and
// compare shown(), which puts the skill's display fields, its tags and u1's synced flag on one
// line. The flag belongs to the attribution and not to the skill, so applying for another owner
// leaves it alone.
class ListingApplyTest : public db::testing::RowsTest {
 protected:
  void SetUp() override {
    RowsTest::SetUp();
    add_skill_row("s1", ".spaces/ws/s1");
    add_attribution_row("s1", "u1", "cs-1", "ws");
  }
  // display_name|display_description|display_version|icon|icon_blob_ref|icon_source|tags|synced
  std::string shown() {
    // Joining NULL with || makes the whole result NULL in SQL, hence a coalesce around each field.
    // The dash stands for NULL, so a field wrongly set to an empty string would show as nothing
    // between the bars. Tags are read in slot order, which makes their stored order part of the
    // comparison.
    return db::testing::scalar(
        db(),
        "SELECT coalesce(display_name, '-') || '|' || coalesce(display_description, '-') || '|' "
        "|| coalesce(display_version, '-') || '|' || coalesce(icon, '-') || '|' || "
        "coalesce(icon_blob_ref, '-') || '|' || coalesce(icon_source, '-') || '|' || "
        "coalesce((SELECT group_concat(tag_slug, ',') FROM (SELECT tag_slug FROM "
        "library_skill_tags WHERE library_skill_id = 's1' ORDER BY slot)), '-') || '|' || "
        "(SELECT coalesce(listing_hash IS NOT NULL, 0) FROM library_skill_attributions WHERE "
        "owner_user_id = 'u1') FROM library_skills WHERE id = 's1'");
  }
};

// The icon comes before the version here, but after it in shown(). An omitted argument means that
// the listing lacks the field, which differs from an empty tag list.
CloudSkillListing listing(Text name, Text description = std::nullopt, Text icon = std::nullopt,
                          Text version = std::nullopt, std::optional<Tags> tags = std::nullopt) {
  return CloudSkillListing{std::move(name), std::move(description), std::move(icon),
                           std::move(version), std::move(tags)};
}

// Filling sets only what is empty, while overwriting also clears what the listing lacks. The
// listing is recorded as synced only if the skill then matches it: filling beside the name "Mine"
// adds the description but gives 0, while " Cloud " equals "Cloud" once trimmed and gives 1. The
// version has no say in this: a rejected one still gives 1, and a version alone gives 0.
TEST_F(ListingApplyTest, FillsOrOverwritesAndRecordsTheSyncedListing) {
  struct Case {
    std::string name;
    std::string before;  // SQL run on the skill first
    CloudSkillListing listing;
    bool overwrite;
    std::string want;
  };
  const std::string long_name(121, 'n');
  // An icon starting with blob: or local: is also stored as the blob reference, while pic.png
  // leaves that empty. Overwriting without an icon clears a custom one but keeps an author's. The
  // tags agent-framework, ai-agent are stored the other way round, so they no longer equal the
  // listing and the flag stays 0.
  const std::vector<Case> cases = {
      {"fills an empty skill", "", listing("Cloud", "Desc", "blob:abc", "v1.2.3", Tags{"ai-agent"}),
       false, "Cloud|Desc|1.2.3|blob:abc|blob:abc|custom|ai-agent|1"},
      {"keeps the user's name", "UPDATE library_skills SET display_name = 'Mine'",
       listing("Cloud", "Desc"), false, "Mine|Desc|-|-|-|-|-|0"},
      {"same name as the user's still syncs", "UPDATE library_skills SET display_name = 'Cloud'",
       listing(" Cloud "), false, "Cloud|-|-|-|-|-|-|1"},
      {"overwrite clears a missing description",
       "UPDATE library_skills SET display_name = 'Mine', display_description = 'old'",
       listing("Cloud"), true, "Cloud|-|-|-|-|-|-|1"},
      {"name too long is rejected and the current one stays",
       "UPDATE library_skills SET display_name = 'Mine'", listing(long_name, "Desc"), true,
       "Mine|Desc|-|-|-|-|-|0"},
      {"rejected version keeps the current one and does not prevent sync",
       "UPDATE library_skills SET display_version = '0.0.1'", listing("Cloud", {}, {}, "abc"), true,
       "Cloud|-|0.0.1|-|-|-|-|1"},
      {"icon without a reference prefix", "", listing({}, {}, "pic.png"), false,
       "-|-|-|pic.png|-|custom|-|1"},
      {"staged icon reference", "", listing({}, {}, "local:abc"), false,
       "-|-|-|local:abc|local:abc|custom|-|1"},
      {"custom icon kept while filling",
       "UPDATE library_skills SET icon = 'mine.png', icon_source = 'custom'",
       listing({}, {}, "blob:x"), false, "-|-|-|mine.png|-|custom|-|0"},
      {"equal custom icon syncs",
       "UPDATE library_skills SET icon = 'blob:x', icon_source = 'custom'",
       listing({}, {}, "blob:x"), false, "-|-|-|blob:x|-|custom|-|1"},
      {"overwrite without icon keeps the author icon",
       "UPDATE library_skills SET icon = 'a.png', icon_source = 'author'", listing("Cloud"), true,
       "Cloud|-|-|a.png|-|author|-|1"},
      {"overwrite without icon clears a custom one",
       "UPDATE library_skills SET icon = 'c.png', icon_source = 'custom'", listing("Cloud"), true,
       "Cloud|-|-|-|-|-|-|1"},
      {"empty tags kept when filling",
       "INSERT INTO library_skill_tags (library_skill_id, slot, tag_slug) VALUES ('s1', 1, "
       "'ai-agent')",
       listing("Cloud", {}, {}, {}, Tags{}), false, "Cloud|-|-|-|-|-|ai-agent|1"},
      {"empty tags clear when overwriting",
       "INSERT INTO library_skill_tags (library_skill_id, slot, tag_slug) VALUES ('s1', 1, "
       "'ai-agent')",
       listing("Cloud", {}, {}, {}, Tags{}), true, "Cloud|-|-|-|-|-|-|1"},
      {"tags stored in their own order do not sync", "",
       listing({}, {}, {}, {}, Tags{"agent-framework", "ai-agent"}), false,
       "-|-|-|-|-|-|ai-agent,agent-framework|0"},
      {"unknown tag dropped does not sync", "", listing({}, {}, {}, {}, Tags{"nope"}), false,
       "-|-|-|-|-|-|-|0"},
      {"only a version fills but never syncs", "", listing({}, {}, {}, "2.0.0"), false,
       "-|-|2.0.0|-|-|-|-|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the same rows. The listing hash must be reset along with the display fields,
    // or a 1 left by one case would hide a missing sync in the next.
    ASSERT_TRUE(db().execute_batch(
        "DELETE FROM library_skill_tags; UPDATE library_skills SET display_name = NULL, "
        "display_description = NULL, display_version = NULL, icon = NULL, icon_blob_ref = NULL, "
        "icon_source = NULL; UPDATE library_skill_attributions SET listing_hash = NULL;"));
    if (!c.before.empty()) ASSERT_TRUE(db().execute_batch(c.before));
    auto applied = apply_cloud_listing(db(), "s1", "u1", c.listing, c.overwrite);
    ASSERT_TRUE(applied) << applied.error().text;
    EXPECT_EQ(shown(), c.want);
  }
}

TEST_F(ListingApplyTest, ListingWithNothingWritesNothing) {
  const auto before = all_rows();
  // No listing at all and one whose fields are all blank are treated alike, so blanks are not
  // taken as values to store.
  for (const auto& empty :
       {std::optional<CloudSkillListing>(), std::optional(listing("  ", "\t", " ", "", Tags{}))}) {
    // Overwriting is included because it normally clears missing fields; with nothing in the
    // listing it must not clear any.
    for (bool overwrite : {false, true}) {
      ASSERT_TRUE(apply_cloud_listing(db(), "s1", "u1", empty, overwrite));
      // Succeeds even though the skill doesn't exist: with an empty listing the unknown id is not
      // reported, unlike in the next test, where the listing has a name.
      ASSERT_TRUE(apply_cloud_listing(db(), "missing", "u1", empty, overwrite));
    }
  }
  EXPECT_EQ(all_rows(), before);
}

TEST_F(ListingApplyTest, UnknownSkillAndOwnerWithoutLink) {
  auto missing = apply_cloud_listing(db(), "missing", "u1", listing("Cloud"), false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "库记录不存在");
  // The skill is filled although this owner has no attribution row. There is then no place to
  // record the sync, and that is not an error.
  ASSERT_TRUE(apply_cloud_listing(db(), "s1", "nobody", listing("Cloud"), false));
  // The last field is u1's flag, and it stays 0 because the listing was applied for somebody else.
  EXPECT_EQ(shown(), "Cloud|-|-|-|-|-|-|0");
}

}  // namespace
}  // namespace velmor::cloud
