// Re-checking the deployments of one library skill against its library folder and what now
// stands at each target, for a refreshed library listing: every deployment's health is written
// to its row, copies that are only behind the library are rewritten from it, and project copies
// that the user deleted lose their rows. Nothing here fails; what goes wrong becomes a health and
// an error text on the deployment.
//
// The work comes in two halves so that a caller can hash folders without holding the database
// lock: examine_deployments only reads files, apply_deployment_health writes (rows, and the
// rewritten copies) and re-checks under the lock what may have changed since the examination.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/deployment_rows.h"
#include "deploy/deploy_env.h"
#include "platform/file_ops.h"
#include "records/deployment_record.h"
#include "records/enums.h"
#include "records/library_skill_record.h"
#include "records/manifest.h"

namespace velmor::library {

// What the check of one deployment found.
struct DeploymentCheck {
  records::DeploymentHealth health = records::DeploymentHealth::Ok;
  std::optional<std::string> error;
  // A project deployment whose target is gone while its project folder is still there: the
  // user deleted the copy, so the row goes.
  bool deleted_by_user = false;
};

struct HealthExamination {
  // None when the skill's rel path is refused: then nothing is examined and nothing written.
  std::optional<std::filesystem::path> library_folder;
  // One per deployment, in input order.
  std::vector<DeploymentCheck> checks;
  // The library folder's manifest, built when a copy is behind; none when no copy is, or when it
  // could not be built or lists a path that may not be joined to a folder (the behind copies then
  // stay behind, without an error text). The files themselves are read only for the rewrite.
  std::optional<records::SkillManifest> library_manifest;
};

// Checks each deployment of `record` (as the row refresh returned it) without writing anything.
// A link is "ok" when it leads to the library folder, "target_missing" when nothing is there,
// "link_replaced" when a real folder or file stands there, else "link_broken" (with the error
// text when the target could not be read). A copy is judged by its content hash against its
// deployed hash and the library's ("ok", "behind", "locally_modified", "diverged"), or is
// "target_missing" with the manifest's error text.
HealthExamination examine_deployments(const std::filesystem::path& root,
                                      const records::LibrarySkillRecord& record,
                                      const std::vector<records::DeploymentRecord>& deployments,
                                      platform::FileOps& ops = platform::system_file_ops());

// Acts on an examination of exactly `deployments` and returns the deployments to list: in input
// order, less the deleted rows, each with its new health and, for a rewritten copy, its new
// deployed hash (error and times as read). A behind copy is checked once more and rewritten with
// the files `examination.library_manifest` lists (read once per skill; when one cannot be read,
// no copy is rewritten and they stay "behind" without an error text) by a staged replace, after
// its target is announced to the self-write suppression; a refused or failed rewrite stays
// "behind" with the failure's text. A
// deleted project copy's row is removed only when its target is still missing and its project
// folder still there. Health is written through `writer`, which the caller flushes; database
// errors are dropped. Requires: DB lock held.
std::vector<records::DeploymentRecord> apply_deployment_health(
    deploy::DeployEnv& env, db::DeploymentHealthWriter& writer,
    const records::LibrarySkillRecord& record,
    const std::vector<records::DeploymentRecord>& deployments,
    const HealthExamination& examination);

// Both halves at once. Requires: DB lock held.
std::vector<records::DeploymentRecord> refresh_deployment_health(
    deploy::DeployEnv& env, const records::LibrarySkillRecord& record,
    const std::vector<records::DeploymentRecord>& deployments);

}  // namespace velmor::library
