// What a library list entry derives from the account's link: the action state, the listing's
// sync state and the source, and the entry's key order.
#include "library/list_item.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "library/listing_hash.h"
#include "records/json.h"

namespace velmor::library {
namespace {

using records::ActionState;
using records::AttributionRecord;
using records::CloudWorkspaceType;
using records::LibrarySkillSource;
using records::ListingSyncState;

// Checks how a library entry is derived from the local content hash and an account's link. The
// builder here makes links that differ in base hash, latest cloud hash and workspace type, while
// skill and owner stay fixed. The first two tests feed such links straight to the functions that
// derive one state each; the last passes a whole set of parts through build_list_item and then
// through the JSON writer, so the same rules are seen again in the finished entry.
AttributionRecord link(std::string base, std::string latest,
                       CloudWorkspaceType type = CloudWorkspaceType::Personal) {
  AttributionRecord a;
  a.library_skill_id = "s1";
  a.owner_user_id = "u1";
  a.base_hash = std::move(base);
  a.latest_cloud_hash = std::move(latest);
  a.workspace_type = type;
  return a;
}

// Two comparisons decide the result: local hash "L" against the link's base, and base against
// latest. With base "B" and latest "L" both differ, so the answer is Conflict even though local
// and cloud already hold the same content. The last row shows the comparison is exact: "l" is not
// "L", so it counts as a local change.
TEST(ListItemTest, ActionStateFromLocalBaseAndLatestHashes) {
  struct Case {
    const char* name;
    std::optional<AttributionRecord> link;
    ActionState want;
  } const cases[] = {
      {"no link", std::nullopt, ActionState::CanUpload},
      {"all equal", link("L", "L"), ActionState::Idle},
      {"cloud moved on", link("L", "C"), ActionState::CanUpdate},
      {"local moved on", link("B", "B"), ActionState::CanUpload},
      {"both moved on", link("B", "C"), ActionState::Conflict},
      {"both moved on to the same content", link("B", "L"), ActionState::Conflict},
      {"hashes differ only in case", link("l", "l"), ActionState::CanUpload},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(action_state(c.link, "L"), c.want);
  }
}

TEST(ListItemTest, ListingSyncStateAndSource) {
  // A link without a listing hash counts as Synced, not Stale: with nothing recorded there is
  // nothing to differ from. Stale therefore needs a recorded hash that is unlike the current one.
  AttributionRecord unrecorded = link("L", "L");
  AttributionRecord same = unrecorded;
  same.listing_hash = "H";
  AttributionRecord other = unrecorded;
  other.listing_hash = "old";
  EXPECT_EQ(listing_sync_state(std::nullopt, "H"), ListingSyncState::NotUploaded);
  EXPECT_EQ(listing_sync_state(unrecorded, "H"), ListingSyncState::Synced);
  EXPECT_EQ(listing_sync_state(same, "H"), ListingSyncState::Synced);
  EXPECT_EQ(listing_sync_state(other, "H"), ListingSyncState::Stale);

  // The source depends on the workspace type alone, so empty hashes do here. Creator has no source
  // of its own and is reported as Team.
  EXPECT_EQ(skill_source(std::nullopt), LibrarySkillSource::Local);
  EXPECT_EQ(skill_source(link("", "", CloudWorkspaceType::Personal)), LibrarySkillSource::Personal);
  EXPECT_EQ(skill_source(link("", "", CloudWorkspaceType::Team)), LibrarySkillSource::Team);
  EXPECT_EQ(skill_source(link("", "", CloudWorkspaceType::Creator)), LibrarySkillSource::Team);
}

TEST(ListItemTest, TheEntryComparesTheListingOfTheSkillAsGivenAndWritesTwentySixKeys) {
  ListItemParts parts;
  parts.skill.id = "s1";
  parts.skill.content_hash = "L";
  parts.skill.display_name = "Shown";
  parts.link = link("L", "C", CloudWorkspaceType::Team);
  // Recorded while the display name is still "Shown", so the entry built below is Synced. The hash
  // has to be taken after the listing fields are set.
  parts.link->listing_hash = compute_listing_hash(parts.skill);
  parts.workspace_ids = {"w1", "w2"};
  parts.library_path = "/lib/demo";
  parts.modified_at_ms = 5;
  const records::LibrarySkillListItem item = build_list_item(parts);
  EXPECT_EQ(item.action_state, ActionState::CanUpdate);
  EXPECT_EQ(item.listing_sync_state, ListingSyncState::Synced);
  EXPECT_EQ(item.source, LibrarySkillSource::Team);

  // The ordered JSON type keeps keys as they were written. The plain type would sort them, and the
  // comparison below could no longer notice a changed order.
  const auto json = nlohmann::ordered_json::parse(records::to_json(item));
  std::vector<std::string> keys;
  for (const auto& entry : json.items()) keys.push_back(entry.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                            "slug",
                                            "relPath",
                                            "title",
                                            "description",
                                            "version",
                                            "icon",
                                            "iconBlobRef",
                                            "iconSource",
                                            "contentHash",
                                            "manifestJson",
                                            "displayName",
                                            "displayDescription",
                                            "displayVersion",
                                            "tags",
                                            "createdAt",
                                            "updatedAt",
                                            "attribution",
                                            "attributionWorkspaceIds",
                                            "actionState",
                                            "listingSyncState",
                                            "source",
                                            "libraryPath",
                                            "createdAtMs",
                                            "modifiedAtMs",
                                            "deployments"}));
  // The creation time was never set in the parts, and it is written as null instead of being left
  // out, so the number of keys does not depend on which values are present.
  EXPECT_EQ(json["createdAtMs"], nullptr);
  EXPECT_EQ(json["modifiedAtMs"], 5);
  EXPECT_EQ(json["actionState"], "can_update");
  EXPECT_EQ(json["attributionWorkspaceIds"], nlohmann::json({"w1", "w2"}));

  // Only the skill changes; the link keeps the hash of "Shown". The entry must hash the skill it
  // is given, and "Renamed" yields another digest, hence Stale.
  parts.skill.display_name = "Renamed";
  EXPECT_EQ(build_list_item(parts).listing_sync_state, ListingSyncState::Stale);
}

}  // namespace
}  // namespace velmor::library
