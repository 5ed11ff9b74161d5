// Handlers of the cloud attribution commands.
#include "commands/cloud.h"

#include <optional>
#include <tuple>

#include "agents/detection_context.h"
#include "cloud/attribution_clear.h"
#include "cloud/claim_completion.h"
#include "cloud/claims_confirm.h"
#include "cloud/claims_reconcile.h"
#include "cloud/cloud_install.h"
#include "cloud/cloud_update.h"
#include "cloud/index_refresh.h"
#include "cloud/version_observation.h"
#include "cloud/workspace_snapshot.h"
#include "commands/arg_lists.h"
#include "commands/command.h"
#include "commands/deploy_states.h"
#include "library/custom_icons.h"
#include "library/library_states.h"
#include "records/cloud_command_args.h"
#include "records/json.h"
#include "skill/download_verify.h"

namespace velmor::commands {
using records::read_args;

namespace {

// Lends `work` the locked connection and the library root.
template <class F>
std::invoke_result_t<F, db::Connection&, const std::filesystem::path&> with_library_database(
    AppHandle& app, const records::CommandArgs& args, F&& work) {
  // The root is looked up before the lock is taken, so a missing root fails without touching the
  // database.
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  // `work` runs inside with_database, so it borrows both the connection and the root only until it
  // returns. Neither may be kept for later use, because the lock is gone by then.
  return with_database(app, args,
                       [&](db::Connection& connection) { return work(connection, (*root)->root); });
}

}  // namespace

Result<std::string> apply_cloud_skill_icon_to_library(AppHandle& app,
                                                      const records::CommandArgs& args) {
  // Arguments that cannot be read are refused here, before any state is looked up or the lock is
  // taken.
  auto a = read_args<CloudIconArgs>(args);
  if (!a) return fail(a.error());
  auto applied = with_database(app, args, [&](db::Connection& connection) {
    return library::apply_cloud_icon(connection, a->owner_user_id, a->cloud_skill_id, a->icon,
                                     a->icon_blob_ref);
  });
  // One check covers a missing state, a poisoned lock and the icon update's own error. A false
  // inside `applied` is not a failure: it passes this check and is sent as the JSON result.
  if (!applied) return fail(applied.error());
  return records::to_json(*applied);
}

Result<std::string> install_cloud_skill_to_library(AppHandle& app,
                                                   const records::CommandArgs& args) {
  auto a = read_args<records::CloudInstallArgs>(args);
  if (!a) return fail(a.error());
  // The check needs only the manifest and the files from the arguments, so it runs without the
  // lock and other commands need not wait for it. When it fails, the handler returns before it has
  // looked up a state or started the install.
  if (auto verified = skill::verify_downloaded_files(a->manifest, a->files); !verified) {
    return fail(verified.error());
  }
  // The context is made from the home folder before the lock is taken. It is a local lent by
  // reference, and it outlives the install because with_deploy_env returns only after `work` is
  // done.
  const auto detection = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  // The install gets the connection, the library root and the watcher suppression as one
  // environment. If any of them is unavailable, the lambda is not called and nothing is installed.
  auto installed = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    return cloud::install_cloud_skill_journaled(env, detection, *a);
  });
  if (!installed) return fail(installed.error());
  return records::to_json(*installed);
}

Result<std::string> update_managed_cloud_skill(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<records::CloudUpdateArgs>(args);
  if (!a) return fail(a.error());
  // The order is the same as for an install: verify first, lock afterwards. Files that do not pass
  // never reach apply_cloud_update_journaled.
  if (auto verified = skill::verify_downloaded_files(a->manifest, a->files); !verified) {
    return fail(verified.error());
  }
  // The fields are filled by position, so this order must follow the declaration of CloudUpdate.
  // An absent `force` becomes false. `a` is not moved from and outlives the update call.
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
  // Only the database is needed here, so neither the library root nor the suppression is looked
  // up, and their absence cannot fail this command.
  auto observed = with_database(app, args, [&](db::Connection& connection) {
    return cloud::observe_library_cloud_versions(connection, a->observations);
  });
  if (!observed) return fail(observed.error());
  return null_result();
}

Result<std::string> complete_library_skill_claim(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ClaimCompletionArgs>(args);
  if (!a) return fail(a.error());
  // The initialisation is positional: library skill, owner, cloud skill, the two workspace values,
  // version, hash. Keep it in step with db::AttributionUpsert, since two swapped texts could still
  // compile and would store the claim under the wrong ids.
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
    // The library skill comes before the owner in this call, while clear_library_skill_attribution
    // takes the owner first. Check the order when copying a call from one handler to the other.
    return cloud::mark_library_skill_listing_synced(connection, a->library_skill_id,
                                                    a->owner_user_id);
  });
  if (!marked) return fail(marked.error());
  return null_result();
}

Result<std::string> reconcile_library_cloud_claims(AppHandle& app,
                                                   const records::CommandArgs& args) {
  auto a = read_args<records::ReconcileCloudClaimsArgs>(args);
  if (!a) return fail(a.error());
  // The state is fetched directly instead of through with_library_database, whose guard would stay
  // locked until the work returned. The reconcile step receives the DatabaseState itself, so it
  // can take and release the lock on its own.
  auto database = app.states().get<db::DatabaseState>("db", args.command());
  if (!database) return fail(database.error());
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  // The one command that lets go of the lock midway: the folders are read and hashed on the
  // blocking pool without it.
  const cloud::BlockingRunner on_blocking_pool = [&app](const std::function<void()>& work) {
    // The runner holds `app` by reference and is itself a local of this handler, so it must not be
    // used after the handler has returned.
    app.runtime().run_blocking(work);
  };
  // The workspaces are moved into the call and must not be read from `a` afterwards. The owner id
  // is a separate field and is unaffected by the move.
  auto claims = cloud::reconcile_library_cloud_claims(**database, (*root)->root, a->owner_user_id,
                                                      std::move(a->workspaces), on_blocking_pool);
  if (!claims) return fail(claims.error());
  return records::to_json(*claims);
}

Result<std::string> confirm_library_cloud_claims(AppHandle& app,
                                                 const records::CommandArgs& args) {
  auto a = read_args<records::ConfirmCloudClaimsArgs>(args);
  if (!a) return fail(a.error());
  // Unlike the reconcile command, this one keeps a single lock from the start of
  // apply_claim_confirmations to its end, so no other holder of the lock can change the rows in
  // between.
  auto claims = with_library_database(
      app, args, [&](db::Connection& connection, const std::filesystem::path& root) {
        return cloud::apply_claim_confirmations(connection, root, a->owner_user_id, a->decisions);
      });
  if (!claims) return fail(claims.error());
  return records::to_json(*claims);
}

Result<std::string> refresh_library_identity_index(AppHandle& app,
                                                   const records::CommandArgs& args) {
  auto a = read_args<OwnerArgs>(args);
  if (!a) return fail(a.error());
  // The refreshed value is only tested for failure; the page gets null and has to ask for the
  // library again to see a change.
  auto refreshed = with_library_database(
      app, args, [&](db::Connection& connection, const std::filesystem::path& root) {
        return cloud::refresh_library_identity_index(connection, root, a->owner_user_id);
      });
  if (!refreshed) return fail(refreshed.error());
  return null_result();
}

Result<std::string> clear_library_skill_attribution(AppHandle& app,
                                                    const records::CommandArgs& args) {
  auto a = read_args<ClearAttributionArgs>(args);
  if (!a) return fail(a.error());
  // The whole deploy environment is taken even when deployments are to stay, so a missing
  // suppression state fails the command for either value of the flag. An absent flag counts as
  // false.
  auto cleared = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    return cloud::clear_library_skill_attribution(env, a->owner_user_id, a->library_skill_id,
                                                  a->also_remove_deployments.value_or(false));
  });
  if (!cleared) return fail(cleared.error());
  return null_result();
}

Result<std::string> snapshot_library_skill_to_workspace(AppHandle& app,
                                                        const records::CommandArgs& args) {
  auto a = read_args<WorkspaceSnapshotArgs>(args);
  if (!a) return fail(a.error());
  // The source names what is published, and the target workspace travels separately. The ids are
  // handed on as they came, without a check in this handler.
  const cloud::SnapshotSource source{a->library_skill_id, a->owner_user_id, a->cloud_skill_id};
  auto published = with_library_database(
      app, args, [&](db::Connection& connection, const std::filesystem::path& root) {
        // The SpaceEnv is a temporary built around the locked connection; it ends with this call,
        // so the callee may use it but not hold on to it.
        return cloud::snapshot_library_skill_to_workspace(library::SpaceEnv{connection, root},
                                                          source, a->workspace_id);
      });
  if (!published) return fail(published.error());
  return records::to_json(*published);
}

}  // namespace velmor::commands
