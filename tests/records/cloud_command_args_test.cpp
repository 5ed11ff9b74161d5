// The cloud commands' argument lists: read in their declared order, each argument by its type.
#include "records/cloud_command_args.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/arg_test_support.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::missing_key;

// Checks how whole argument lists are read for the cloud commands, above all which argument is
// blamed when several are bad. args_outcome gives the short verdict for failures, while the
// success paths call read_args themselves to look at the fields. The install test starts from one
// complete payload and changes a new copy of it, so a failure text can be tied to the argument
// that was spoiled. The command names matter because missing_key and invalid_args repeat them in
// the expected texts.
constexpr std::string_view kObserve = "observe_library_cloud_versions";
constexpr std::string_view kReconcile = "reconcile_library_cloud_claims";
constexpr std::string_view kConfirm = "confirm_library_cloud_claims";
constexpr std::string_view kInstall = "install_cloud_skill_to_library";

// The ten keys a decision can't do without, with no braces around them so that they can be spliced
// into an object.
const std::string kDecisionRequired =
    R"("relPath":"r","workspaceId":"w","workspaceType":"team","cloudSkillId":"c",)"
    R"("cloudSlug":"s","localHash":"h","latestVersionId":"lv","latestHash":"lh",)"
    R"("baseVersionId":"bv","baseHash":"bh")";

// Gives a bare ok on success, without the values, since its callers expect failures. The payload
// is dumped to text first, so the run includes the parsing in CommandArgs.
template <class T>
std::string args_outcome(std::string_view command, const nlohmann::json& payload) {
  const auto read = read_args<T>(CommandArgs::from_json(std::string(command), payload.dump()));
  return read ? "ok" : read.error().text;
}

TEST(CloudCommandArgsTest, ClaimCommandsReadOwnerFirst) {
  // workspaces is null, a fault of its own, yet the missing owner is reported: reading ends at the
  // first argument that fails.
  EXPECT_EQ(args_outcome<ReconcileCloudClaimsArgs>(kReconcile, {{"workspaces", nullptr}}),
            missing_key(kReconcile, "ownerUserId"));
  EXPECT_EQ(args_outcome<ReconcileCloudClaimsArgs>(kReconcile, {{"ownerUserId", "u"}}),
            missing_key(kReconcile, "workspaces"));
  // Both values have the wrong type. decisions comes first in byte order, so blaming ownerUserId
  // shows that the declared order decides.
  EXPECT_EQ(args_outcome<ConfirmCloudClaimsArgs>(kConfirm, {{"decisions", 1}, {"ownerUserId", 2}}),
            invalid_args(kConfirm, "ownerUserId", "invalid type: integer `2`, expected a string"));
  EXPECT_EQ(args_outcome<ObserveCloudVersionsArgs>(kObserve, nlohmann::json::object()),
            missing_key(kObserve, "observations"));

  // The workspace is sent in array form, by position: id, type, skills.
  const auto reconcile = read_args<ReconcileCloudClaimsArgs>(CommandArgs::from_json(
      std::string(kReconcile), R"({"ownerUserId":"u","workspaces":[["w","personal",[]]]})"));
  ASSERT_TRUE(reconcile.has_value()) << reconcile.error().text;
  EXPECT_EQ(reconcile->owner_user_id, "u");
  EXPECT_EQ(reconcile->workspaces,
            (std::vector<CloudReclaimWorkspace>{{"w", CloudWorkspaceType::Personal, {}}}));
  const auto confirm = read_args<ConfirmCloudClaimsArgs>(CommandArgs::from_json(
      std::string(kConfirm), R"({"ownerUserId":"u","decisions":[{)" + kDecisionRequired + "}]}"));
  ASSERT_TRUE(confirm.has_value()) << confirm.error().text;
  ASSERT_EQ(confirm->decisions.size(), 1u);
  // The payload names neither action nor versions. An absent action reads as Defer, so a decision
  // has to ask for associate in so many words.
  EXPECT_EQ(confirm->decisions[0].action, ClaimAction::Defer);
  EXPECT_TRUE(confirm->decisions[0].versions.empty());
}

// Builds a new value on each call, so a case may erase or replace keys without touching the next
// one. It must stay fully valid: a second fault in here could be reported in place of the one a
// case plants.
nlohmann::json install_payload() {
  return nlohmann::json::parse(
      R"({"ownerUserId":"u","directoryName":"pdf",)"
      R"("manifest":{"rootPath":"r","contentHash":"h","totalSize":1,)"
      R"("files":[{"path":"a","blobHash":"b","size":1,"mime":null,"executable":false}]},)"
      R"("files":[{"path":"a","content":[65]}],"cloudSkillId":"c","cloudVersionId":"cv",)"
      R"("workspaceId":"w","workspaceType":"creator","targetInstanceIds":["claude-code"],)"
      R"("targetProjectRoots":[],"confirmOverwrite":true,)"
      R"("listing":{"name":"N","tags":["t"]}})");
}

TEST(CloudCommandArgsTest, InstallReadsItsTwelveArguments) {
  const auto read = read_args<CloudInstallArgs>(
      CommandArgs::from_json(std::string(kInstall), install_payload().dump()));
  ASSERT_TRUE(read.has_value()) << read.error().text;
  EXPECT_EQ(read->owner_user_id, "u");
  EXPECT_EQ(read->directory_name, "pdf");
  EXPECT_EQ(read->manifest.files.size(), 1u);
  // File content travels as an array of numbers, so [65] is read as a single element of value 65.
  EXPECT_EQ(read->files, (std::vector<DownloadedSkillFile>{{"a", {65}}}));
  EXPECT_EQ(read->cloud_skill_id, "c");
  EXPECT_EQ(read->cloud_version_id, "cv");
  EXPECT_EQ(read->workspace_id, "w");
  EXPECT_EQ(read->workspace_type, CloudWorkspaceType::Creator);
  EXPECT_EQ(read->target_instance_ids, std::vector<std::string>{"claude-code"});
  EXPECT_TRUE(read->target_project_roots.empty());
  EXPECT_TRUE(read->confirm_overwrite);
  // Only name and tags were sent; the three keys left out read as nullopt.
  EXPECT_EQ(read->listing, (CloudSkillListing{"N", std::nullopt, std::nullopt, std::nullopt,
                                              std::vector<std::string>{"t"}}));

  // The eleven required arguments. listing, the twelfth, is the one that may be absent and is
  // covered by the next loop.
  for (const char* key : {"ownerUserId", "directoryName", "manifest", "files", "cloudSkillId",
                          "cloudVersionId", "workspaceId", "workspaceType", "targetInstanceIds",
                          "targetProjectRoots", "confirmOverwrite"}) {
    SCOPED_TRACE(key);
    nlohmann::json payload = install_payload();
    payload.erase(key);
    EXPECT_EQ(args_outcome<CloudInstallArgs>(kInstall, payload), missing_key(kInstall, key));
  }
  // The two values only select a case: null sends listing as null, while the text removes the key
  // and is never sent itself. Both must read as no listing.
  for (const nlohmann::json& listing : {nlohmann::json(), nlohmann::json("absent")}) {
    nlohmann::json payload = install_payload();
    if (listing.is_null()) {
      payload["listing"] = nullptr;
    } else {
      payload.erase("listing");
    }
    const auto without =
        read_args<CloudInstallArgs>(CommandArgs::from_json(std::string(kInstall), payload.dump()));
    ASSERT_TRUE(without.has_value()) << without.error().text;
    EXPECT_FALSE(without->listing.has_value());
  }
  // Declared order, not byte order: targetInstanceIds comes before confirmOverwrite.
  nlohmann::json both_bad = install_payload();
  both_bad["targetInstanceIds"] = "claude-code";
  both_bad["confirmOverwrite"] = nullptr;
  EXPECT_EQ(args_outcome<CloudInstallArgs>(kInstall, both_bad),
            invalid_args(kInstall, "targetInstanceIds",
                         R"(invalid type: string "claude-code", expected a sequence)"));
  // An empty array is a valid list of targets, so reading now gets as far as confirmOverwrite,
  // where null is refused and not taken as false.
  both_bad["targetInstanceIds"] = nlohmann::json::array();
  EXPECT_EQ(args_outcome<CloudInstallArgs>(kInstall, both_bad),
            invalid_args(kInstall, "confirmOverwrite", "invalid type: null, expected a boolean"));
  both_bad["confirmOverwrite"] = false;
  // Variant names are matched by exact case, so Personal is unknown although personal is accepted.
  both_bad["workspaceType"] = "Personal";
  EXPECT_EQ(args_outcome<CloudInstallArgs>(kInstall, both_bad),
            invalid_args(kInstall, "workspaceType",
                         "unknown variant `Personal`, expected one of `personal`, `team`, "
                         "`creator`"));
}

}  // namespace
}  // namespace velmor::records
