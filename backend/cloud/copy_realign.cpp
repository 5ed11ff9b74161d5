// realign_copy_deployments.
#include "cloud/copy_realign.h"

#include <optional>
#include <string>

#include "cloud/messages.h"
#include "db/deployment_rows.h"
#include "deploy/copy_rewrite.h"
#include "deploy/copy_status.h"
#include "deploy/link_inspect.h"
#include "deploy/project_copy.h"
#include "deploy/replace_policy.h"

namespace velmor::cloud {
namespace {

using records::DeploymentHealth;
using records::DeploymentRecord;

// Brings copied deployments of a skill up to the content just installed in the library. Each
// non-symlink row is judged by its target's hash against the deployed and the new hash; edited
// copies are left alone, outdated ones are rewritten from the downloaded files. What goes wrong
// with a single copy is noted on its row where possible and does not stop the others, so only a
// failure to read the rows reaches the caller. Writing the health itself is best effort.
void record_health(db::Connection& connection, const DeploymentRecord& row, DeploymentHealth health,
                   const std::optional<std::string>& hash, std::optional<std::string> error) {
  (void)db::set_deployment_health(connection, row.id, health, hash, error);
}

// Goes from reading to writing: the checks that protect content at the target all come before the
// rewrite, and their order decides which message the row gets.
void realign_copy(db::Connection& connection, const std::filesystem::path& library_root,
                  const DeploymentRecord& row, const records::SkillManifest& manifest,
                  std::span<const records::DownloadedSkillFile> files, platform::FileOps& ops) {
  const std::filesystem::path target(row.target_path);
  const auto kind = deploy::inspect_link(target, std::nullopt, ops);
  // When the target cannot even be inspected, the row keeps its recorded health, as nothing is
  // known that could replace it.
  if (!kind) return;
  const std::optional<std::string> copy_hash = deploy::project_copy_hash(target);
  // Three hashes meet here: what lies at the target now, what was deployed there last, and what
  // the library holds since the update. The middle one tells a user's edit from a copy that is
  // merely old.
  const DeploymentHealth status =
      deploy::copy_status_from_hashes(copy_hash, row.deployed_hash, manifest.content_hash);
  // Such a copy holds content that a rewrite would destroy, so it stays and the row explains why.
  if (status == DeploymentHealth::LocallyModified || status == DeploymentHealth::Diverged) {
    record_health(connection, row, status, std::nullopt, std::string(msg::kCopyModifiedRefused));
    return;
  }
  if (status == DeploymentHealth::Ok) return;
  // A returned message means that something other than a replaceable copy stands at the target.
  // Its text is dropped in favour of the fixed one stored on the row.
  if (deploy::deployment_conflict_message(*kind, deploy::ReplacePolicy::ExistingCopy)) {
    record_health(connection, row, DeploymentHealth::Diverged, std::nullopt,
                  std::string(msg::kCopyTargetMismatch));
    return;
  }
  // A missing copy is written again only where nothing stands: a folder that could not be read
  // is not replaced unseen.
  const bool unreadable_copy =
      status == DeploymentHealth::TargetMissing && *kind != deploy::PathKind::Absent;
  const fs::TreeContents contents(files);
  // The `&&` stops before the call for an unreadable copy, so both that case and a failed rewrite
  // end as Behind below.
  const bool rewritten =
      !unreadable_copy && deploy::rewrite_copy_deployment(connection, library_root,
                                                          {.operation = "realign copy deployment",
                                                           .library_skill_id = row.library_skill_id,
                                                           .deployment_id = row.id,
                                                           .target = target,
                                                           .manifest = manifest,
                                                           .contents = contents},
                                                          ops)
                              .has_value();
  if (!rewritten) {
    record_health(connection, row, DeploymentHealth::Behind, std::nullopt,
                  std::string(msg::kCopyRealignFailed));
  }
}

}  // namespace

Result<void> realign_copy_deployments(db::Connection& connection,
                                      const std::filesystem::path& library_root,
                                      std::string_view library_skill_id,
                                      const records::SkillManifest& manifest,
                                      std::span<const records::DownloadedSkillFile> files,
                                      platform::FileOps& ops) {
  // The one failure that is answered; a skill without deployments gives an empty list and
  // succeeds.
  auto rows = db::deployments_of_skill(connection, library_skill_id);
  if (!rows) return fail(rows.error());
  for (const DeploymentRecord& row : *rows) {
    // A symlink has no content of its own to bring up to date.
    if (row.mode == records::DeploymentMode::Symlink) continue;
    realign_copy(connection, library_root, row, manifest, files, ops);
  }
  return {};
}

}  // namespace velmor::cloud
