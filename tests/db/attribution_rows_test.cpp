// Attribution rows: the per-owner lookups, the upsert with its conflict rules, the version and
// listing updates and the clears, on a fresh migrated database.
#include "db/attribution_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"

namespace velmor::db {
namespace {

using records::CloudWorkspaceType;
using ::testing::HasSubstr;
using testing::is_engine_time;
using testing::rows;
using ::testing::StartsWith;

// Each test puts links between skills and owners into the database, calls one or more of the row
// functions and compares what is stored afterwards. Rows come from two sources:
// add_attribution_row sets up a link with base v1/h1 and latest v2/h2, while upsert() goes through
// the function under test. Results are read back either through attribution_of and its relatives
// or as raw text through link_rows() and rows(), which does not depend on the record mapping. The
// two skills added in SetUp are what the links refer to.
class AttributionRowsTest : public testing::RowsTest {
 protected:
  void SetUp() override {
    RowsTest::SetUp();
    add_skill_row("skill-a", "alpha");
    add_skill_row("skill-b", "beta");
  }

  // The defaults describe a team link in ws-1 at ver-1/hash-1, so a test spells out only what it
  // is about. They differ from the v1/h1 and v2/h2 of add_attribution_row, which shows in a stored
  // row which of the two wrote it.
  Result<void> upsert(std::string skill, std::string owner, std::string cloud_skill,
                      CloudWorkspaceType type = CloudWorkspaceType::Team,
                      std::string version = "ver-1", std::string hash = "hash-1",
                      std::string workspace = "ws-1") {
    return upsert_attribution_row(
        db(), AttributionUpsert{std::move(skill), std::move(owner), std::move(cloud_skill),
                                std::move(workspace), type, std::move(version), std::move(hash)});
  }

  // One text per link with its columns joined by "|", such as
  // "skill-a|owner-o|cloud-1|v1|h1|v2|h2". The query sorts by skill and owner, so whole lists can
  // be compared whatever the order of insertion.
  std::vector<std::string> link_rows() {
    return rows(db(),
                "SELECT library_skill_id, owner_user_id, cloud_skill_id, base_version, base_hash, "
                "latest_cloud_version, latest_cloud_hash FROM library_skill_attributions "
                "ORDER BY library_skill_id, owner_user_id");
  }
};

TEST_F(AttributionRowsTest, AttributionOfFindsOnlyTheOwnersLink) {
  add_attribution_row("skill-a", "owner-p", "cloud-1", "ws-1");
  // A row from add_attribution_row has no listing hash; setting one here gives each field of the
  // record below a value to check. The update needs no WHERE, as the table holds one row.
  ASSERT_TRUE(db().execute("UPDATE library_skill_attributions SET listing_hash = 'listing-x'"));

  // A link that does not exist is a successful read of an empty optional, not an error, which is
  // why the result and its content are checked separately.
  auto other_owner = attribution_of(db(), "skill-a", "owner-o");
  ASSERT_TRUE(other_owner) << other_owner.error().text;
  EXPECT_FALSE(other_owner->has_value());

  auto found = attribution_of(db(), "skill-a", "owner-p");
  ASSERT_TRUE(found) << found.error().text;
  ASSERT_TRUE(found->has_value());
  // Base v1/h1 and latest v2/h2 are four different texts, so a mapping that mixed up any two of
  // these columns would fail the comparison.
  const records::AttributionRecord want{"skill-a",
                               "owner-p",
                               "cloud-1",
                               "ws-1",
                               CloudWorkspaceType::Team,
                               "v1",
                               "h1",
                               "v2",
                               "h2",
                               "listing-x",
                               "2024-05-01 08:30:00",
                               "2024-05-01 08:30:00"};
  EXPECT_EQ(**found, want);

  // Both halves of the key must match exactly: a different letter case, the right owner on another
  // skill and a trailing space each find nothing.
  for (auto [skill, owner] : {std::pair{"skill-a", "OWNER-P"}, std::pair{"skill-b", "owner-p"},
                              std::pair{"skill-a ", "owner-p"}}) {
    SCOPED_TRACE(std::string(skill) + "/" + owner);
    auto none = attribution_of(db(), skill, owner);
    ASSERT_TRUE(none) << none.error().text;
    EXPECT_FALSE(none->has_value());
  }
}

TEST_F(AttributionRowsTest, AMissingListingHashIsAbsentAndTheRestIsRead) {
  add_attribution_row("skill-a", "owner-p", "cloud-1", "ws-1");
  auto found = attribution_of(db(), "skill-a", "owner-p");
  ASSERT_TRUE(found && found->has_value());
  // NULL in this column reads as an absent value and does not fail the row, unlike NULL in the
  // required columns.
  EXPECT_EQ((*found)->listing_hash, std::nullopt);
  EXPECT_EQ((*found)->cloud_skill_id, "cloud-1");
  EXPECT_EQ((*found)->latest_cloud_hash, "h2");
}

TEST_F(AttributionRowsTest, AttributionsOfSkillAreOldestFirstThenByWorkspace) {
  struct Link {
    std::string owner, workspace, created_at;
  };
  struct Case {
    std::string name;
    std::vector<Link> links;  // inserted in this order
    // Owners serve as labels for the links. In the second case owner-1 is inserted first and also
    // sorts first by name, yet owner-2 is wanted first because ws-a comes before ws-b, so neither
    // of those orders could pass for the right one. In the first case the creation time wins over
    // the workspace: ws-z comes before ws-a.
    std::vector<std::string> want_owners;
  } cases[] = {
      {"earlier created first",
       {{"owner-late", "ws-a", "2024-05-02 00:00:00"},
        {"owner-early", "ws-z", "2024-05-01 00:00:00"}},
       {"owner-early", "owner-late"}},
      {"equal times: smaller workspace first",
       {{"owner-1", "ws-b", "2024-05-01 00:00:00"}, {"owner-2", "ws-a", "2024-05-01 00:00:00"}},
       {"owner-2", "owner-1"}},
      {"no links", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the links of the case before have to go first.
    ASSERT_TRUE(db().execute("DELETE FROM library_skill_attributions"));
    for (std::size_t i = 0; i < c.links.size(); ++i) {
      add_attribution_row("skill-a", c.links[i].owner, "cloud-" + std::to_string(i),
                          c.links[i].workspace, c.links[i].created_at);
    }
    // This link of the other skill has the oldest time and the smallest workspace. If the lookup
    // did not filter by skill it would head the list, and in the last case it would be the only
    // entry where none is wanted.
    add_attribution_row("skill-b", "owner-other", "cloud-b", "ws-0", "2000-01-01 00:00:00");
    auto links = attributions_of_skill(db(), "skill-a");
    ASSERT_TRUE(links) << links.error().text;
    std::vector<std::string> owners;
    for (const auto& link : *links) owners.push_back(link.owner_user_id);
    EXPECT_EQ(owners, c.want_owners);
  }
}

TEST_F(AttributionRowsTest, AttributionsOfOwnerAreKeyedBySkill) {
  add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-1");
  add_attribution_row("skill-b", "owner-o", "cloud-2", "ws-2");
  add_attribution_row("skill-a", "owner-p", "cloud-1", "ws-1");

  // An owner without links gets an empty map, not an error.
  auto none = attributions_of_owner(db(), "owner-nobody");
  ASSERT_TRUE(none) << none.error().text;
  EXPECT_TRUE(none->empty());

  auto owned = attributions_of_owner(db(), "owner-o");
  ASSERT_TRUE(owned) << owned.error().text;
  ASSERT_EQ(owned->size(), 2u);
  EXPECT_EQ(owned->at("skill-a").cloud_skill_id, "cloud-1");
  EXPECT_EQ(owned->at("skill-b").cloud_skill_id, "cloud-2");
  // Owner-p's link has the same skill and the same cloud skill as this one, so only the owner
  // field shows that the right row was picked.
  EXPECT_EQ(owned->at("skill-a").owner_user_id, "owner-o");
}

TEST_F(AttributionRowsTest, WorkspacePairsAreDistinctAndAscendingPerSkill) {
  // A skill without links: it must be missing from the result, not appear with an empty list.
  add_skill_row("skill-c", "gamma");
  add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-same");
  add_attribution_row("skill-a", "owner-p", "cloud-1", "ws-same");
  // The two workspaces of skill-b go in as ws-z, then ws-a, and must come out ascending. Those of
  // skill-a are equal and must collapse into one.
  add_attribution_row("skill-b", "owner-o", "cloud-2", "ws-z");
  add_attribution_row("skill-b", "owner-p", "cloud-3", "ws-a");

  auto pairs = attribution_workspace_pairs(db());
  ASSERT_TRUE(pairs) << pairs.error().text;
  // Copying into a std::map sorts the skills, so the comparison depends on the order inside each
  // workspace list but not on the order of the skills.
  const std::map<std::string, std::vector<std::string>> got(pairs->begin(), pairs->end());
  const std::map<std::string, std::vector<std::string>> want{{"skill-a", {"ws-same"}},
                                                             {"skill-b", {"ws-a", "ws-z"}}};
  EXPECT_EQ(got, want);
}

TEST_F(AttributionRowsTest, UpsertStartsWithLatestEqualToBase) {
  // The upsert takes a single version and hash and writes them to both the base and the latest
  // columns, so a new link starts out with nothing newer to fetch.
  ASSERT_TRUE(
      upsert("skill-a", "owner-o", "cloud-1", CloudWorkspaceType::Personal, "ver-1", "hash-1"));
  auto link = attribution_of(db(), "skill-a", "owner-o");
  ASSERT_TRUE(link && link->has_value());
  EXPECT_EQ((*link)->workspace_type, CloudWorkspaceType::Personal);
  EXPECT_EQ((*link)->base_version, "ver-1");
  EXPECT_EQ((*link)->latest_cloud_version, "ver-1");
  EXPECT_EQ((*link)->base_hash, "hash-1");
  EXPECT_EQ((*link)->latest_cloud_hash, "hash-1");
  EXPECT_EQ((*link)->listing_hash, std::nullopt);
  EXPECT_TRUE(is_engine_time((*link)->created_at));
}

TEST_F(AttributionRowsTest, UpsertOfAnExistingLinkMovesBothVersionsAndKeepsCreationAndListing) {
  // The row starts with values that all differ from those of the upsert below, so a column that
  // was wrongly kept or wrongly replaced shows up.
  add_attribution_row("skill-a", "owner-o", "cloud-old", "ws-old", "2020-01-01 00:00:00");
  ASSERT_TRUE(db().execute("UPDATE library_skill_attributions SET listing_hash = 'listing-1'"));

  ASSERT_TRUE(upsert("skill-a", "owner-o", "cloud-new", CloudWorkspaceType::Personal, "ver-9",
                     "hash-9", "ws-new"));
  auto link = attribution_of(db(), "skill-a", "owner-o");
  ASSERT_TRUE(link && link->has_value());
  EXPECT_EQ((*link)->cloud_skill_id, "cloud-new");
  EXPECT_EQ((*link)->workspace_id, "ws-new");
  EXPECT_EQ((*link)->workspace_type, CloudWorkspaceType::Personal);
  EXPECT_EQ((*link)->base_version, "ver-9");
  EXPECT_EQ((*link)->base_hash, "hash-9");
  EXPECT_EQ((*link)->latest_cloud_version, "ver-9");
  EXPECT_EQ((*link)->latest_cloud_hash, "hash-9");
  EXPECT_EQ((*link)->created_at, "2020-01-01 00:00:00");
  EXPECT_EQ((*link)->listing_hash, "listing-1");
  // Along with the unchanged created_at this shows that the upsert renews only the time of the
  // last change.
  EXPECT_NE((*link)->updated_at, "2020-01-01 00:00:00");
  EXPECT_TRUE(is_engine_time((*link)->updated_at));
  // The existing row was changed in place; no second link was added for the same skill and owner.
  EXPECT_EQ(link_rows().size(), 1u);
}

TEST_F(AttributionRowsTest, EveryWorkspaceTypeIsStoredAndReadBack) {
  const std::pair<CloudWorkspaceType, std::string_view> types[] = {
      {CloudWorkspaceType::Personal, "personal"},
      {CloudWorkspaceType::Team, "team"},
      {CloudWorkspaceType::Creator, "creator"}};
  // Each type gets its own owner and cloud skill, so the three upserts insert three links and do
  // not overwrite one another. The stored text is checked directly as well as read back, because a
  // wrong name used in both directions would survive the round trip unnoticed.
  for (const auto& [type, text] : types) {
    SCOPED_TRACE(std::string(text));
    const std::string owner = "owner-" + std::string(text);
    ASSERT_TRUE(upsert("skill-a", owner, "cloud-" + std::string(text), type));
    EXPECT_EQ(column("library_skill_attributions", "workspace_type", "owner_user_id", owner), text);
    auto link = attribution_of(db(), "skill-a", owner);
    ASSERT_TRUE(link && link->has_value());
    EXPECT_EQ((*link)->workspace_type, type);
  }
}

// The upsert resolves a conflict only when skill and owner are the same. Here the owner and cloud
// skill repeat under another skill, which breaks a different unique rule, and the engine's error
// comes back to the caller.
TEST_F(AttributionRowsTest, OneOwnerCannotLinkOneCloudSkillToTwoSkills) {
  ASSERT_TRUE(upsert("skill-a", "owner-o", "cloud-c"));
  // Taken before the refused call, so that the comparison after it proves that nothing was
  // written.
  const auto before = all_rows();

  auto refused = upsert("skill-b", "owner-o", "cloud-c", CloudWorkspaceType::Team, "ver-2");
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().text, StartsWith("UNIQUE constraint failed"));
  EXPECT_EQ(all_rows(), before);

  // The rule holds per owner: someone else may link the same cloud skill, even to the skill that
  // was refused above.
  ASSERT_TRUE(upsert("skill-b", "owner-p", "cloud-c"));
  EXPECT_EQ(rows(db(),
                 "SELECT library_skill_id, owner_user_id FROM library_skill_attributions "
                 "WHERE cloud_skill_id = 'cloud-c' ORDER BY library_skill_id"),
            (std::vector<std::string>{"skill-a|owner-o", "skill-b|owner-p"}));
}

TEST_F(AttributionRowsTest, LatestOfOneLinkTouchesOnlyThatLink) {
  add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-1", "2020-01-01 00:00:00");
  // Same skill and same cloud skill as the first link, so only the owner keeps this one at v2/h2.
  add_attribution_row("skill-a", "owner-p", "cloud-1", "ws-1", "2020-01-01 00:00:00");
  ASSERT_TRUE(set_attribution_latest(db(), "skill-a", "owner-o", "ver-7", "hash-7"));
  // Only the latest pair moves to ver-7/hash-7; the base pair stays v1/h1, so the link now shows
  // how far it is behind.
  EXPECT_EQ(link_rows(), (std::vector<std::string>{"skill-a|owner-o|cloud-1|v1|h1|ver-7|hash-7",
                                                   "skill-a|owner-p|cloud-1|v1|h1|v2|h2"}));
  auto link = attribution_of(db(), "skill-a", "owner-o");
  ASSERT_TRUE(link && link->has_value());
  EXPECT_TRUE(is_engine_time((*link)->updated_at));
  EXPECT_NE((*link)->updated_at, "2020-01-01 00:00:00");
  EXPECT_EQ((*link)->created_at, "2020-01-01 00:00:00");
}

TEST_F(AttributionRowsTest, LatestOfACloudSkillReachesEveryOwnersLink) {
  add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-1");
  add_attribution_row("skill-b", "owner-p", "cloud-1", "ws-2");
  // This link shares its owner with the first and its skill with the second, but has another cloud
  // skill and must keep v2/h2. The update goes by cloud skill alone.
  add_attribution_row("skill-b", "owner-o", "cloud-2", "ws-2");
  ASSERT_TRUE(set_latest_of_cloud_skill(db(), "cloud-1", "ver-8", "hash-8"));
  EXPECT_EQ(link_rows(), (std::vector<std::string>{"skill-a|owner-o|cloud-1|v1|h1|ver-8|hash-8",
                                                   "skill-b|owner-o|cloud-2|v1|h1|v2|h2",
                                                   "skill-b|owner-p|cloud-1|v1|h1|ver-8|hash-8"}));
}

TEST_F(AttributionRowsTest, BaselineCatchUpMovesOnlyLinksWhoseSkillHoldsThatContent) {
  // The three cases walk through the conditions for cloud-1 observed at ver-obs/hash-obs. A skill
  // holding hash-obs with base h-old moves to ver-obs|hash-obs. A base hash that is already
  // hash-obs leaves the row alone, so even its version stays v-kept. A skill holding hash-local
  // has content other than the observed one, and its base must not claim otherwise.
  struct Case {
    std::string name;
    std::string skill_content;
    std::string base_hash;
    std::string want_base;  // base_version|base_hash afterwards
  } cases[] = {
      {"content matches, baseline behind", "hash-obs", "h-old", "ver-obs|hash-obs"},
      {"baseline already there", "hash-obs", "hash-obs", "v-kept|hash-obs"},
      {"content differs", "hash-local", "h-old", "v-kept|h-old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db().execute("DELETE FROM library_skill_attributions"));
    ASSERT_TRUE(db().execute("UPDATE library_skills SET content_hash = ?1 WHERE id = 'skill-a'",
                             c.skill_content));
    add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-1");
    // A link of another cloud skill whose content matches too must stay.
    add_attribution_row("skill-a", "owner-p", "cloud-2", "ws-1");
    // Without a WHERE this reaches both links, so they enter the call with the same base and
    // differ only in owner and cloud skill.
    ASSERT_TRUE(
        db().execute("UPDATE library_skill_attributions SET base_version = 'v-kept', "
                     "base_hash = ?1",
                     c.base_hash));
    ASSERT_TRUE(catch_up_attribution_baseline(db(), "cloud-1", "ver-obs", "hash-obs"));
    EXPECT_EQ(rows(db(),
                   "SELECT base_version, base_hash FROM library_skill_attributions "
                   "WHERE owner_user_id = 'owner-o'"),
              std::vector<std::string>{c.want_base});
    // In the first case this link meets the content and base conditions too; belonging to cloud-2
    // is all that keeps it at v-kept|h-old.
    EXPECT_EQ(rows(db(),
                   "SELECT base_version, base_hash FROM library_skill_attributions "
                   "WHERE owner_user_id = 'owner-p'"),
              std::vector<std::string>{"v-kept|" + c.base_hash});
  }
}

TEST_F(AttributionRowsTest, ListingHashIsRecordedForOneLink) {
  add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-1");
  add_attribution_row("skill-a", "owner-p", "cloud-1", "ws-1");
  ASSERT_TRUE(set_attribution_listing_hash(db(), "skill-a", "owner-o", "listing-9"));
  // No link exists for this pair. The call still succeeds, changing no row and creating none, as
  // the list below shows: "listing-none" appears nowhere.
  ASSERT_TRUE(set_attribution_listing_hash(db(), "skill-b", "owner-o", "listing-none"));
  EXPECT_EQ(rows(db(),
                 "SELECT owner_user_id, listing_hash FROM library_skill_attributions "
                 "ORDER BY owner_user_id"),
            (std::vector<std::string>{"owner-o|listing-9", "owner-p|NULL"}));
}

TEST_F(AttributionRowsTest, ClearsRemoveOneOwnersLinkOrAllLinksOfASkill) {
  add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-1");
  add_attribution_row("skill-a", "owner-p", "cloud-1", "ws-1");
  add_attribution_row("skill-b", "owner-o", "cloud-2", "ws-1");

  ASSERT_TRUE(clear_attribution(db(), "skill-a", "owner-o"));
  // Clearing a link that is not there is a success, so a caller need not look first.
  ASSERT_TRUE(clear_attribution(db(), "skill-a", "owner-nobody"));
  EXPECT_EQ(rows(db(),
                 "SELECT library_skill_id, owner_user_id FROM library_skill_attributions "
                 "ORDER BY library_skill_id, owner_user_id"),
            (std::vector<std::string>{"skill-a|owner-p", "skill-b|owner-o"}));

  // Goes by skill alone and so takes owner-p's link without naming the owner. The link of skill-b
  // stays, as it did when the same owner's link to skill-a was cleared.
  ASSERT_TRUE(clear_attributions_of_skill(db(), "skill-a"));
  EXPECT_EQ(rows(db(), "SELECT library_skill_id, owner_user_id FROM library_skill_attributions"),
            std::vector<std::string>{"skill-b|owner-o"});
}

TEST_F(AttributionRowsTest, AnUnknownStoredWorkspaceTypeFailsTheRead) {
  add_attribution_row("skill-a", "owner-o", "cloud-1", "ws-1");
  // Only a damaged database holds such a text: the table's check keeps it out otherwise.
  ASSERT_TRUE(
      db().execute_batch("PRAGMA ignore_check_constraints=ON;"
                         "UPDATE library_skill_attributions SET workspace_type = 'circle';"
                         "PRAGMA ignore_check_constraints=OFF;"));
  // Columns count from 0, so index 4 is the fifth one, workspace_type. The Chinese words say
  // "unknown workspace type" and are followed by the stored text; the three reads below must give
  // this same message.
  const std::string want = "Conversion error from type Text at index: 4, 未知工作区类型: circle";

  auto one = attribution_of(db(), "skill-a", "owner-o");
  ASSERT_FALSE(one);
  EXPECT_EQ(one.error().text, want);
  // A list read fails as a whole on a row it cannot map; it does not skip the row and return a
  // shorter list.
  auto of_skill = attributions_of_skill(db(), "skill-a");
  ASSERT_FALSE(of_skill);
  EXPECT_EQ(of_skill.error().text, want);
  auto of_owner = attributions_of_owner(db(), "owner-o");
  ASSERT_FALSE(of_owner);
  EXPECT_EQ(of_owner.error().text, want);
}

TEST_F(AttributionRowsTest, MappingReportsTheFirstBadColumnInColumnOrder) {
  struct Case {
    std::string name;
    // Twelve literals in the order the mapping reads them, so it can be given values that the
    // table would refuse. The aliases matter where a column is NULL, because the error text
    // repeats the column's name.
    std::string select;
    std::string want;
  } cases[] = {
      {"bad type before a later NULL",
       "SELECT 's', 'o', 'c', 'w', 'circle', 'bv', 'bh', 'lv', 'lh', NULL AS created_at, 'u', "
       "NULL",
       "Conversion error from type Text at index: 4, 未知工作区类型: circle"},
      {"NULL before a bad type",
       "SELECT 's', 'o', NULL AS cloud_skill_id, 'w', 'circle', 'bv', 'bh', 'lv', 'lh', 'c', 'u', "
       "NULL",
       "Invalid column type Null at index: 2, name: cloud_skill_id"},
      {"NULL in a required column after the type",
       "SELECT 's', 'o', 'c', 'w', 'team', 'bv', 'bh', 'lv', 'lh', 'c', NULL AS updated_at, 'x'",
       "Invalid column type Null at index: 10, name: updated_at"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mapping stops at the first column it cannot read. With "circle" at index 4 and NULL at 9
    // the type is reported; with NULL at 2 and "circle" at 4 the NULL is. In the third case the
    // type is valid, so reading goes on to the NULL at 10.
    auto mapped = db().query_row(c.select, map_attribution_row);
    ASSERT_FALSE(mapped);
    EXPECT_EQ(mapped.error().text, c.want);
  }
}

}  // namespace
}  // namespace velmor::db
