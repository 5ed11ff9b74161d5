// JSON form of the claim commands' answer, against texts written out by hand, and the listing a
// candidate carries reading back unchanged when the page returns it in a confirmation.
#include "records/claims_result.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/arg_reader.h"
#include "records/record_write.h"

namespace velmor::records {
namespace {

// Pins the JSON that the claim answer is written as by comparing whole texts, so a renamed key, a
// changed order or a dropped null fails a test. conflict() builds one candidate whose listing is
// the only part a caller picks, and kConflictKeys is the matching text before that listing, so the
// two must change together. The last test makes the round trip: to_json writes a candidate, its
// listing is put into a decision, and read_arg must give back an equal value. The candidate is
// filled by position, so its values follow the field order of ClaimConflict.
ClaimConflict conflict(std::optional<CloudSkillListing> listing) {
  return ClaimConflict{".spaces/ws-1/pdf",
                       "PDF 工具",
                       "pdf",
                       "ws-1",
                       CloudWorkspaceType::Team,
                       "cloud-1",
                       std::nullopt,
                       "pdf-cloud",
                       "aa",
                       "2024-05-01 10:20:30",
                       "v2",
                       std::nullopt,
                       "bb",
                       std::move(listing)};
}

// The keys of conflict() before `listing`: the folder time stays exactly as given.
const std::string kConflictKeys =
    R"("relPath":".spaces/ws-1/pdf","localTitle":"PDF 工具","slug":"pdf","workspaceId":"ws-1",)"
    R"("workspaceType":"team","cloudSkillId":"cloud-1","cloudSkillName":null,)"
    R"("cloudSlug":"pdf-cloud","localHash":"aa","localUpdatedAt":"2024-05-01 10:20:30",)"
    R"("cloudLatestVersionId":"v2","cloudLatestVersionNo":null,"cloudLatestHash":"bb",)";

// An empty answer keeps its shape: lists are written as [] and the counter as 0, so no key is left
// out or set to null.
TEST(ClaimsResultTest, NothingLinkedStillWritesEveryList) {
  EXPECT_EQ(to_json(ClaimsResult{}),
            R"({"claimed":[],"createdRecords":0,"needsConfirmation":[],"conflicts":[],)"
            R"("cloudMissing":[],"skippedWorkspaces":[],"errors":[]})");
}

// Tags have three states that must stay apart in the text: not given is null, given but empty is
// [], and filled is the array. The listing around them has a null of its own, so a missing listing
// is not the same as one with nothing set.
TEST(ClaimsResultTest, ConflictListingAsNullEmptyOrFull) {
  struct Case {
    std::string name;
    std::optional<CloudSkillListing> listing;
    // Only the value that follows the listing key; the loop puts the rest of the object around it.
    std::string want_listing;
  } cases[] = {
      {"no listing", std::nullopt, "null"},
      {"listing without tags", CloudSkillListing{"PDF", std::nullopt, std::nullopt, "1.0", {}},
       R"({"name":"PDF","description":null,"icon":null,"version":"1.0","tags":null})"},
      {"listing with empty tags",
       CloudSkillListing{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::vector<std::string>{}},
       R"({"name":null,"description":null,"icon":null,"version":null,"tags":[]})"},
      {"full listing",
       CloudSkillListing{"PDF 工具", "读 \"PDF\"\n", "blob:1", "2.0",
                         std::vector<std::string>{"docs", "office"}},
       R"({"name":"PDF 工具","description":"读 \"PDF\"\n","icon":"blob:1","version":"2.0",)"
       R"("tags":["docs","office"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing brace comes straight after the listing, so this also holds listing as the last
    // key of a candidate.
    EXPECT_EQ(to_json(conflict(c.listing)),
              "{" + kConflictKeys + R"("listing":)" + c.want_listing + "}");
  }
}

TEST(ClaimsResultTest, EveryListFilled) {
  ClaimsResult result;
  // Three match kinds, one entry each. The first has no version number and must write null; the
  // others write theirs as text, so 0.9 comes out in quotes.
  result.claimed = {
      {".spaces/ws-1/a", "a", "ws-1", "cloud-a", "v1", std::nullopt, ClaimMatchKind::Latest},
      {".spaces/ws-1/b", "b", "ws-1", "cloud-b", "v0", "0.9", ClaimMatchKind::Older},
      {".spaces/ws-2/c", "c", "ws-2", "cloud-c", "v5", "5.0", ClaimMatchKind::Confirmed}};
  // Two, although three claims are listed: the number is written as given and not derived from the
  // length of claimed.
  result.created_records = 2;
  result.needs_confirmation = {conflict(std::nullopt)};
  // Starts from the same candidate and fills the two optional texts that are null there. The
  // workspace type changes too, so kConflictKeys no longer fits and the expected text spells this
  // entry out.
  ClaimConflict named = conflict(std::nullopt);
  named.cloud_skill_name = "PDF";
  named.cloud_latest_version_no = "2.0";
  named.workspace_type = CloudWorkspaceType::Personal;
  result.conflicts = {named};
  result.cloud_missing = {{".spaces/ws-3/x", "X", "x", "ws-3", CloudWorkspaceType::Creator, "cc"}};
  result.skipped_workspaces = {"ws-4", "ws-5"};
  result.errors = {{".spaces/ws-1/d", "写入归属指针失败: UNIQUE constraint failed"},
                   {std::nullopt, "工作区失败"}};

  EXPECT_EQ(
      to_json(result),
      R"({"claimed":[{"relPath":".spaces/ws-1/a","slug":"a","workspaceId":"ws-1",)"
      R"("cloudSkillId":"cloud-a","versionId":"v1","versionNo":null,"matchKind":"latest"},)"
      R"({"relPath":".spaces/ws-1/b","slug":"b","workspaceId":"ws-1","cloudSkillId":"cloud-b",)"
      R"("versionId":"v0","versionNo":"0.9","matchKind":"older"},)"
      R"({"relPath":".spaces/ws-2/c","slug":"c","workspaceId":"ws-2","cloudSkillId":"cloud-c",)"
      R"("versionId":"v5","versionNo":"5.0","matchKind":"confirmed"}],"createdRecords":2,)"
      R"("needsConfirmation":[{)" +
          kConflictKeys +
          R"("listing":null}],"conflicts":[{"relPath":".spaces/ws-1/pdf","localTitle":"PDF 工具",)"
          R"("slug":"pdf","workspaceId":"ws-1","workspaceType":"personal",)"
          R"("cloudSkillId":"cloud-1","cloudSkillName":"PDF","cloudSlug":"pdf-cloud",)"
          R"("localHash":"aa","localUpdatedAt":"2024-05-01 10:20:30",)"
          R"("cloudLatestVersionId":"v2","cloudLatestVersionNo":"2.0","cloudLatestHash":"bb",)"
          R"("listing":null}],"cloudMissing":[{"relPath":".spaces/ws-3/x","localTitle":"X",)"
          R"("slug":"x","workspaceId":"ws-3","workspaceType":"creator","localHash":"cc"}],)"
          R"("skippedWorkspaces":["ws-4","ws-5"],)"
          R"("errors":[{"relPath":".spaces/ws-1/d",)"
          R"("message":"写入归属指针失败: UNIQUE constraint failed"},)"
          R"({"relPath":null,"message":"工作区失败"}]})");
}

// The page answers a candidate by sending its listing back inside a decision; what it reads
// must be what was written.
TEST(ClaimsResultTest, WrittenListingReadsBackInADecision) {
  // The first two differ only in whether a listing exists: none at all against one with nothing
  // set. The last holds what escaping can spoil: a control character, a quote, a trailing
  // backslash and an empty tag.
  const std::optional<CloudSkillListing> listings[] = {
      std::nullopt,
      CloudSkillListing{},
      CloudSkillListing{"n", std::nullopt, "i", std::nullopt, std::vector<std::string>{}},
      CloudSkillListing{"名\x01\"", "d\\", "blob:x", "1.0", std::vector<std::string>{"a", ""}},
  };
  for (const auto& listing : listings) {
    const std::string written = to_json(conflict(listing));
    SCOPED_TRACE(written);
    // Holds the required keys only, so the listing added below is the one optional part in play.
    nlohmann::json decision = nlohmann::json::parse(R"({"relPath":"r","workspaceId":"w",)"
                                                    R"("workspaceType":"team","cloudSkillId":"c",)"
                                                    R"("cloudSlug":"s","localHash":"h",)"
                                                    R"("latestVersionId":"v","latestHash":"lh",)"
                                                    R"("baseVersionId":"b","baseHash":"bh"})");
    // The value is taken from the parsed text, so the writer's output must be valid JSON;
    // otherwise parse throws and the test fails.
    decision["listing"] = nlohmann::json::parse(written)["listing"];
    nlohmann::json payload;
    payload["ownerUserId"] = "u";
    payload["decisions"] = nlohmann::json::array({decision});
    const auto args = CommandArgs::from_json("confirm_library_cloud_claims", payload.dump());
    const auto read = read_arg<std::vector<CloudClaimConfirmation>>(args, "decisions");
    ASSERT_TRUE(read.has_value()) << read.error().text;
    ASSERT_EQ(read->size(), 1u);
    // Two optionals are compared, so a missing listing does not equal an empty one: a listing
    // without values that came back as null would fail here.
    EXPECT_EQ(read->front().listing, listing);
  }
}

}  // namespace
}  // namespace velmor::records
