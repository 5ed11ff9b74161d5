// Handlers of the cloud attribution commands.
#include "commands/cloud.h"

#include <optional>
#include <tuple>

#include "agents/detection_context.h"
#include "cloud/claim_completion.h"
#include "cloud/cloud_install.h"
#include "cloud/cloud_update.h"
#include "cloud/version_observation.h"
#include "commands/arg_lists.h"
#include "commands/command.h"
#include "commands/deploy_states.h"
#include "library/custom_icons.h"
#include "records/cloud_command_args.h"
#include "records/json.h"
#include "skill/download_verify.h"

namespace velmor::commands {
using records::read_args;

Result<std::string> apply_cloud_skill_icon_to_library(AppHandle& app,
                                                      const records::CommandArgs& args) {
  auto a = read_args<CloudIconArgs>(args);
  if (!a) return fail(a.error());
  auto applied = with_database(app, args, [&](db::Connection& connection) {
    return library::apply_cloud_icon(connection, a->owner_user_id, a->cloud_skill_id, a->icon,
                                     a->icon_blob_ref);
  });
  if (!applied) return fail(applied.error());
  return records::to_json(*applied);
}

Result<std::string> install_cloud_skill_to_library(AppHandle& app,
                                                   const records::CommandArgs& args) {
  auto a = read_args<records::CloudInstallArgs>(args);
  if (!a) return fail(a.error());
  if (auto verified = skill::verify_downloaded_files(a->manifest, a->files); !verified) {
    return fail(verified.error());
  }
  const auto detection = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  auto installed = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    return cloud::install_cloud_skill_journaled(env, detection, *a);
  });
  if (!installed) return fail(installed.error());
  return records::to_json(*installed);
}

Result<std::string> update_managed_cloud_skill(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<records::CloudUpdateArgs>(args);
  if (!a) return fail(a.error());
  if (auto verified = skill::verify_downloaded_files(a->manifest, a->files); !verified) {
    return fail(verified.error());
  }
  const cloud::CloudUpdate update{a->owner_user_id, a->library_skill_id, a->manifest,
                                  a->files,         a->cloud_version_id, a->force.value_or(false)};
  auto updated = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    return cloud::apply_cloud_update_journaled(env, update);
  });
  if (!updated) return fail(updated.error());
  return null_result();
}

Result<std::string> observe_library_cloud_versions(AppHandle& app,
                                                   const records::CommandArgs& args) {
  auto a = read_args<records::ObserveCloudVersionsArgs>(args);
  if (!a) return fail(a.error());
  auto observed = with_database(app, args, [&](db::Connection& connection) {
    return cloud::observe_library_cloud_versions(connection, a->observations);
  });
  if (!observed) return fail(observed.error());
  return null_result();
}

Result<std::string> complete_library_skill_claim(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ClaimCompletionArgs>(args);
  if (!a) return fail(a.error());
  const db::AttributionUpsert claim{a->library_skill_id,     a->owner_user_id,  a->cloud_skill_id,
                                    a->workspace_id,         a->workspace_type, a->cloud_version_id,
                                    a->manifest_content_hash};
  auto claimed = with_database(app, args, [&](db::Connection& connection) {
    return cloud::complete_library_skill_claim(connection, claim);
  });
  if (!claimed) return fail(claimed.error());
  return null_result();
}

Result<std::string> mark_library_skill_listing_synced(AppHandle& app,
                                                      const records::CommandArgs& args) {
  auto a = read_args<ListingSyncedArgs>(args);
  if (!a) return fail(a.error());
  auto marked = with_database(app, args, [&](db::Connection& connection) {
    return cloud::mark_library_skill_listing_synced(connection, a->library_skill_id,
                                                    a->owner_user_id);
  });
  if (!marked) return fail(marked.error());
  return null_result();
}

}  // namespace velmor::commands
