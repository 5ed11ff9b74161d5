// The answer of the claim commands (reconciling library skills against cloud workspaces and
// confirming candidates): the skills now linked, how many library rows were created for folders
// new to the library, the candidates left to the user, the candidates that conflict, the space
// folder skills without a cloud skill, the workspaces not processed and the per-item failures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/cloud_inputs.h"
#include "records/enums.h"
#include "records/record_fields.h"

namespace velmor::records {

// How a link came about: the matched version is the cloud skill's newest ("latest") or an
// earlier one ("older"), both found by the reconciliation, or the user confirmed it.
enum class ClaimMatchKind { Latest, Older, Confirmed };

template <>
struct EnumTexts<ClaimMatchKind> {
  static constexpr std::array<std::string_view, 3> kTexts{"latest", "older", "confirmed"};
};

// A library skill now linked with a cloud skill, at the version its content matched.
struct ClaimMatch {
  std::string rel_path;
  std::string slug;
  std::string workspace_id;
  std::string cloud_skill_id;
  std::string version_id;
  std::optional<std::string> version_no;
  ClaimMatchKind match_kind = ClaimMatchKind::Latest;

  static constexpr auto json_fields() {
    return std::tuple{field("relPath", &ClaimMatch::rel_path),
                      field("slug", &ClaimMatch::slug),
                      field("workspaceId", &ClaimMatch::workspace_id),
                      field("cloudSkillId", &ClaimMatch::cloud_skill_id),
                      field("versionId", &ClaimMatch::version_id),
                      field("versionNo", &ClaimMatch::version_no),
                      field("matchKind", &ClaimMatch::match_kind)};
  }
};

// A library skill and a cloud skill that were not linked automatically. The listing goes back to
// the page as received, and the page hands it on unchanged in its confirmation. `localUpdatedAt`
// is the folder's time text exactly as the registration reported it.
struct ClaimConflict {
  std::string rel_path;
  std::string local_title;
  std::string slug;
  std::string workspace_id;
  CloudWorkspaceType workspace_type = CloudWorkspaceType::Personal;
  std::string cloud_skill_id;
  std::optional<std::string> cloud_skill_name;
  std::string cloud_slug;
  std::string local_hash;
  std::string local_updated_at;
  std::string cloud_latest_version_id;
  std::optional<std::string> cloud_latest_version_no;
  std::string cloud_latest_hash;
  std::optional<CloudSkillListing> listing;

  static constexpr auto json_fields() {
    using C = ClaimConflict;
    return std::tuple{field("relPath", &C::rel_path),
                      field("localTitle", &C::local_title),
                      field("slug", &C::slug),
                      field("workspaceId", &C::workspace_id),
                      field("workspaceType", &C::workspace_type),
                      field("cloudSkillId", &C::cloud_skill_id),
                      field("cloudSkillName", &C::cloud_skill_name),
                      field("cloudSlug", &C::cloud_slug),
                      field("localHash", &C::local_hash),
                      field("localUpdatedAt", &C::local_updated_at),
                      field("cloudLatestVersionId", &C::cloud_latest_version_id),
                      field("cloudLatestVersionNo", &C::cloud_latest_version_no),
                      field("cloudLatestHash", &C::cloud_latest_hash),
                      field("listing", &C::listing)};
  }
};

// A library skill of a workspace's space folder for which the workspace lists no cloud skill.
struct CloudMissingSkill {
  std::string rel_path;
  std::string local_title;
  std::string slug;
  std::string workspace_id;
  CloudWorkspaceType workspace_type = CloudWorkspaceType::Personal;
  std::string local_hash;

  static constexpr auto json_fields() {
    return std::tuple{field("relPath", &CloudMissingSkill::rel_path),
                      field("localTitle", &CloudMissingSkill::local_title),
                      field("slug", &CloudMissingSkill::slug),
                      field("workspaceId", &CloudMissingSkill::workspace_id),
                      field("workspaceType", &CloudMissingSkill::workspace_type),
                      field("localHash", &CloudMissingSkill::local_hash)};
  }
};

// One failure; no skill is named when it concerns a whole workspace.
struct ClaimError {
  std::optional<std::string> rel_path;
  std::string message;

  static constexpr auto json_fields() {
    return std::tuple{field("relPath", &ClaimError::rel_path),
                      field("message", &ClaimError::message)};
  }
};

struct ClaimsResult {
  std::vector<ClaimMatch> claimed;
  // Library rows inserted for folders new to the library, whether or not they were then linked.
  uint64_t created_records = 0;
  std::vector<ClaimConflict> needs_confirmation;
  std::vector<ClaimConflict> conflicts;
  std::vector<CloudMissingSkill> cloud_missing;
  std::vector<std::string> skipped_workspaces;
  std::vector<ClaimError> errors;

  static constexpr auto json_fields() {
    return std::tuple{field("claimed", &ClaimsResult::claimed),
                      field("createdRecords", &ClaimsResult::created_records),
                      field("needsConfirmation", &ClaimsResult::needs_confirmation),
                      field("conflicts", &ClaimsResult::conflicts),
                      field("cloudMissing", &ClaimsResult::cloud_missing),
                      field("skippedWorkspaces", &ClaimsResult::skipped_workspaces),
                      field("errors", &ClaimsResult::errors)};
  }
};

}  // namespace velmor::records
