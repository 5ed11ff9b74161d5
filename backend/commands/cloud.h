// Commands of the cloud attribution: what the page learned from the cloud, applied to the
// library skills linked to cloud skills.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Arguments: ownerUserId, cloudSkillId, icon (texts), iconBlobRef (optional text). State:
// DatabaseState. Result: true when the library skill the owner links to that cloud skill took the
// icon as its custom icon, false (nothing written) when none is linked; see
// library/custom_icons.h. Fails with the poisoned-lock text or the database error.
Result<std::string> apply_cloud_skill_icon_to_library(AppHandle& app,
                                                      const records::CommandArgs& args);

// Task. Arguments: ownerUserId, directoryName, manifest, files (byte arrays), cloudSkillId,
// cloudVersionId, workspaceId, workspaceType, targetInstanceIds, targetProjectRoots,
// confirmOverwrite, listing (optional). States: DatabaseState, LibraryRootState, the suppression.
// Result: CloudInstallResult. The files are verified before the lock; see cloud/cloud_install.h.
Result<std::string> install_cloud_skill_to_library(AppHandle& app,
                                                   const records::CommandArgs& args);

// Task. Arguments: ownerUserId, librarySkillId, manifest, files (byte arrays), cloudVersionId,
// force (optional). Same states. Result: null. The files are verified before the lock; see
// cloud/cloud_update.h.
Result<std::string> update_managed_cloud_skill(AppHandle& app, const records::CommandArgs& args);

// Task. Argument: observations. State: DatabaseState. Result: null; see
// cloud/version_observation.h.
Result<std::string> observe_library_cloud_versions(AppHandle& app,
                                                   const records::CommandArgs& args);

// Task. Arguments: ownerUserId, librarySkillId, cloudSkillId, cloudVersionId,
// manifestContentHash, workspaceId, workspaceType. State: DatabaseState. Result: null; see
// cloud/claim_completion.h.
Result<std::string> complete_library_skill_claim(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, ownerUserId. State: DatabaseState. Result: null.
Result<std::string> mark_library_skill_listing_synced(AppHandle& app,
                                                      const records::CommandArgs& args);

// Task. Arguments: ownerUserId, workspaces. States: DatabaseState, LibraryRootState. Result:
// ClaimsResult. The lock is released while the space folders are registered on the blocking
// pool; see cloud/claims_reconcile.h.
Result<std::string> reconcile_library_cloud_claims(AppHandle& app,
                                                   const records::CommandArgs& args);

// Task. Arguments: ownerUserId, decisions. Same states. Result: ClaimsResult; see
// cloud/claims_confirm.h.
Result<std::string> confirm_library_cloud_claims(AppHandle& app, const records::CommandArgs& args);

// Task. Argument: ownerUserId. Same states. Result: null. The lock is held through the file
// work; see cloud/index_refresh.h.
Result<std::string> refresh_library_identity_index(AppHandle& app,
                                                   const records::CommandArgs& args);

// Task. Arguments: ownerUserId, librarySkillId, alsoRemoveDeployments (optional). States:
// DatabaseState, LibraryRootState, the suppression. Result: null; see cloud/attribution_clear.h.
Result<std::string> clear_library_skill_attribution(AppHandle& app,
                                                    const records::CommandArgs& args);

// Task. Arguments: librarySkillId, ownerUserId, cloudSkillId (optional texts), workspaceId.
// States: DatabaseState, LibraryRootState. Result: SnapshotPublishResult; see
// cloud/workspace_snapshot.h.
Result<std::string> snapshot_library_skill_to_workspace(AppHandle& app,
                                                        const records::CommandArgs& args);

}  // namespace velmor::commands
