// The argument lists of the cloud commands that carry what the page learned from the cloud
// service, in the order each command reads them (read_args in arg_reader.h). An array argument
// must be an array: its first unreadable element fails the whole argument, so no part of it
// reaches the command.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "records/cloud_inputs.h"
#include "records/downloaded_file.h"
#include "records/enums.h"
#include "records/manifest.h"
#include "records/record_fields.h"

namespace velmor::records {

struct ObserveCloudVersionsArgs {
  std::vector<LibraryCloudObservation> observations;

  static constexpr auto arg_fields() {
    return std::tuple{field("observations", &ObserveCloudVersionsArgs::observations)};
  }
};

struct ReconcileCloudClaimsArgs {
  std::string owner_user_id;
  std::vector<CloudReclaimWorkspace> workspaces;

  static constexpr auto arg_fields() {
    return std::tuple{field("ownerUserId", &ReconcileCloudClaimsArgs::owner_user_id),
                      field("workspaces", &ReconcileCloudClaimsArgs::workspaces)};
  }
};

struct ConfirmCloudClaimsArgs {
  std::string owner_user_id;
  std::vector<CloudClaimConfirmation> decisions;

  static constexpr auto arg_fields() {
    return std::tuple{field("ownerUserId", &ConfirmCloudClaimsArgs::owner_user_id),
                      field("decisions", &ConfirmCloudClaimsArgs::decisions)};
  }
};

// Everything but `listing` is required; an absent or null listing gives none.
struct CloudInstallArgs {
  std::string owner_user_id;
  std::string directory_name;
  SkillManifest manifest;
  std::vector<DownloadedSkillFile> files;
  std::string cloud_skill_id;
  std::string cloud_version_id;
  std::string workspace_id;
  CloudWorkspaceType workspace_type = CloudWorkspaceType::Personal;
  std::vector<std::string> target_instance_ids;
  std::vector<std::string> target_project_roots;
  bool confirm_overwrite = false;
  std::optional<CloudSkillListing> listing;

  static constexpr auto arg_fields() {
    using A = CloudInstallArgs;
    return std::tuple{field("ownerUserId", &A::owner_user_id),
                      field("directoryName", &A::directory_name),
                      field("manifest", &A::manifest),
                      field("files", &A::files),
                      field("cloudSkillId", &A::cloud_skill_id),
                      field("cloudVersionId", &A::cloud_version_id),
                      field("workspaceId", &A::workspace_id),
                      field("workspaceType", &A::workspace_type),
                      field("targetInstanceIds", &A::target_instance_ids),
                      field("targetProjectRoots", &A::target_project_roots),
                      field("confirmOverwrite", &A::confirm_overwrite),
                      field("listing", &A::listing)};
  }
};

// `force` may be absent or null, which counts as false.
struct CloudUpdateArgs {
  std::string owner_user_id;
  std::string library_skill_id;
  SkillManifest manifest;
  std::vector<DownloadedSkillFile> files;
  std::string cloud_version_id;
  std::optional<bool> force;

  static constexpr auto arg_fields() {
    using A = CloudUpdateArgs;
    return std::tuple{field("ownerUserId", &A::owner_user_id),
                      field("librarySkillId", &A::library_skill_id),
                      field("manifest", &A::manifest),
                      field("files", &A::files),
                      field("cloudVersionId", &A::cloud_version_id),
                      field("force", &A::force)};
  }
};

}  // namespace velmor::records
