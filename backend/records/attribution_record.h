// The cloud identity one owner user gives a library skill (a row of
// `library_skill_attributions`) and its JSON form.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "records/enums.h"
#include "records/record_fields.h"

namespace velmor::records {

struct AttributionRecord {
  std::string library_skill_id;
  std::string owner_user_id;
  std::string cloud_skill_id;
  std::string workspace_id;
  CloudWorkspaceType workspace_type = CloudWorkspaceType::Personal;
  // The cloud version the local content was last known to match.
  std::string base_version;
  std::string base_hash;
  // The newest cloud version seen.
  std::string latest_cloud_version;
  std::string latest_cloud_hash;
  // The listing last synced to the cloud; absent until one is recorded.
  std::optional<std::string> listing_hash;
  // Stored datetime('now') texts, passed on unchanged.
  std::string created_at;
  std::string updated_at;

  static constexpr auto json_fields() {
    return std::tuple{field("librarySkillId", &AttributionRecord::library_skill_id),
                      field("ownerUserId", &AttributionRecord::owner_user_id),
                      field("cloudSkillId", &AttributionRecord::cloud_skill_id),
                      field("workspaceId", &AttributionRecord::workspace_id),
                      field("workspaceType", &AttributionRecord::workspace_type),
                      field("baseVersion", &AttributionRecord::base_version),
                      field("baseHash", &AttributionRecord::base_hash),
                      field("latestCloudVersion", &AttributionRecord::latest_cloud_version),
                      field("latestCloudHash", &AttributionRecord::latest_cloud_hash),
                      field("listingHash", &AttributionRecord::listing_hash),
                      field("createdAt", &AttributionRecord::created_at),
                      field("updatedAt", &AttributionRecord::updated_at)};
  }

  bool operator==(const AttributionRecord&) const = default;
};

}  // namespace velmor::records
