// What the web interface learned from the cloud service and hands to the cloud commands: newest
// versions of linked cloud skills, the workspaces whose skills the library is matched against, the
// user's decisions on claim candidates, and a cloud skill's display data. They are only read,
// except CloudSkillListing, which a claim candidate also carries back to the page.
//
// Texts are taken exactly as sent (no trimming, no form or length check); a version label sent as
// a number is refused. Each record is read from an object or from an array of its values in field
// order; only `versions` of a reclaim skill and `action` of a confirmation may end such an array.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/enums.h"
#include "records/record_fields.h"

namespace velmor::records {

// One version of a cloud skill.
struct CloudVersionRef {
  std::string version_id;
  std::optional<std::string> version_no;  // the label the user sees
  std::string content_hash;

  static constexpr std::string_view kJsonName = "CloudVersionRef";
  static constexpr auto json_fields() {
    return std::tuple{field("versionId", &CloudVersionRef::version_id),
                      field("versionNo", &CloudVersionRef::version_no),
                      field("contentHash", &CloudVersionRef::content_hash)};
  }
  bool operator==(const CloudVersionRef&) const = default;
};

// A cloud skill's display data. An empty tag list is kept apart from no tags at all.
struct CloudSkillListing {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> icon;
  std::optional<std::string> version;
  std::optional<std::vector<std::string>> tags;

  static constexpr std::string_view kJsonName = "CloudSkillListing";
  static constexpr auto json_fields() {
    return std::tuple{field("name", &CloudSkillListing::name),
                      field("description", &CloudSkillListing::description),
                      field("icon", &CloudSkillListing::icon),
                      field("version", &CloudSkillListing::version),
                      field("tags", &CloudSkillListing::tags)};
  }
  bool operator==(const CloudSkillListing&) const = default;
};

// The newest version of a cloud skill that library skills are linked to, as the page last saw it.
struct LibraryCloudObservation {
  std::string cloud_skill_id;
  std::string latest_version;  // the version's id, not its label
  std::string latest_hash;

  static constexpr std::string_view kJsonName = "LibraryCloudObservation";
  static constexpr auto json_fields() {
    return std::tuple{field("cloudSkillId", &LibraryCloudObservation::cloud_skill_id),
                      field("latestVersion", &LibraryCloudObservation::latest_version),
                      field("latestHash", &LibraryCloudObservation::latest_hash)};
  }
  bool operator==(const LibraryCloudObservation&) const = default;
};

// One cloud skill of a workspace whose newest version is known. `versions` lists further versions
// among which a library skill's content may be found when the newest one does not match.
struct CloudReclaimSkill {
  std::string cloud_skill_id;
  std::string slug;
  std::string latest_version_id;
  std::optional<std::string> latest_version_no;
  std::string latest_hash;
  std::optional<CloudSkillListing> listing;
  std::vector<CloudVersionRef> versions;  // absent gives none; null is refused

  static constexpr std::string_view kJsonName = "CloudReclaimSkill";
  static constexpr auto json_fields() {
    return std::tuple{field("cloudSkillId", &CloudReclaimSkill::cloud_skill_id),
                      field("slug", &CloudReclaimSkill::slug),
                      field("latestVersionId", &CloudReclaimSkill::latest_version_id),
                      field("latestVersionNo", &CloudReclaimSkill::latest_version_no),
                      field("latestHash", &CloudReclaimSkill::latest_hash),
                      field("listing", &CloudReclaimSkill::listing),
                      defaulted("versions", &CloudReclaimSkill::versions)};
  }
  bool operator==(const CloudReclaimSkill&) const = default;
};

// A cloud workspace and its cloud skills; every workspace kind is accepted, "creator" included.
struct CloudReclaimWorkspace {
  std::string workspace_id;
  CloudWorkspaceType workspace_type = CloudWorkspaceType::Personal;
  std::vector<CloudReclaimSkill> skills;

  static constexpr std::string_view kJsonName = "CloudReclaimWorkspace";
  static constexpr auto json_fields() {
    return std::tuple{field("workspaceId", &CloudReclaimWorkspace::workspace_id),
                      field("workspaceType", &CloudReclaimWorkspace::workspace_type),
                      field("skills", &CloudReclaimWorkspace::skills)};
  }
  bool operator==(const CloudReclaimWorkspace&) const = default;
};

// The user's decision on one claim candidate: a library skill in a space folder and the cloud
// skill it may stand for. The base version is the one the library content is taken to be; when it
// is not the newest it must be among `versions`. A decision without `action` leaves the candidate
// as it is. `versions` cannot end the array form, because `listing` follows it and must stand.
struct CloudClaimConfirmation {
  std::string rel_path;
  std::string workspace_id;
  CloudWorkspaceType workspace_type = CloudWorkspaceType::Personal;
  std::string cloud_skill_id;
  std::string cloud_slug;
  std::string local_hash;
  std::string latest_version_id;
  std::optional<std::string> latest_version_no;
  std::string latest_hash;
  std::string base_version_id;
  std::optional<std::string> base_version_no;
  std::string base_hash;
  std::vector<CloudVersionRef> versions;  // absent gives none; null is refused
  std::optional<CloudSkillListing> listing;
  ClaimAction action = ClaimAction::Defer;  // absent reads as "defer"; null is refused

  static constexpr std::string_view kJsonName = "CloudClaimConfirmation";
  static constexpr auto json_fields() {
    using C = CloudClaimConfirmation;
    return std::tuple{field("relPath", &C::rel_path),
                      field("workspaceId", &C::workspace_id),
                      field("workspaceType", &C::workspace_type),
                      field("cloudSkillId", &C::cloud_skill_id),
                      field("cloudSlug", &C::cloud_slug),
                      field("localHash", &C::local_hash),
                      field("latestVersionId", &C::latest_version_id),
                      field("latestVersionNo", &C::latest_version_no),
                      field("latestHash", &C::latest_hash),
                      field("baseVersionId", &C::base_version_id),
                      field("baseVersionNo", &C::base_version_no),
                      field("baseHash", &C::base_hash),
                      defaulted("versions", &C::versions),
                      field("listing", &C::listing),
                      defaulted("action", &C::action)};
  }
  bool operator==(const CloudClaimConfirmation&) const = default;
};

}  // namespace velmor::records
