// The results of the cloud commands that place content: a snapshot published into a workspace's
// space folder, and a cloud skill installed into the library and deployed.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "records/deployment_outcomes.h"
#include "records/record_fields.h"

namespace velmor::records {

// `reused` is set when the space folder already held a library skill with the same content at
// that place, which then answers instead of a new copy.
struct SnapshotPublishResult {
  std::string library_skill_id;
  std::string slug;
  std::string rel_path;
  std::string library_path;
  std::string content_hash;
  bool reused = false;

  static constexpr auto json_fields() {
    return std::tuple{field("librarySkillId", &SnapshotPublishResult::library_skill_id),
                      field("slug", &SnapshotPublishResult::slug),
                      field("relPath", &SnapshotPublishResult::rel_path),
                      field("libraryPath", &SnapshotPublishResult::library_path),
                      field("contentHash", &SnapshotPublishResult::content_hash),
                      field("reused", &SnapshotPublishResult::reused)};
  }
};

// The installed library skill and one outcome per requested target.
struct CloudInstallResult {
  std::string library_skill_id;
  std::vector<DeploymentOutcome> deployments;

  static constexpr auto json_fields() {
    return std::tuple{field("librarySkillId", &CloudInstallResult::library_skill_id),
                      field("deployments", &CloudInstallResult::deployments)};
  }
};

}  // namespace velmor::records
