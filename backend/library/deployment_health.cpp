// examine_deployments, apply_deployment_health and refresh_deployment_health.
#include "library/deployment_health.h"

#include <algorithm>

#include "base/log.h"
#include "base/not_found.h"
#include "db/deployment_rows.h"
#include "deploy/copy_status.h"
#include "deploy/link_inspect.h"
#include "deploy/replace_policy.h"
#include "fs/folder_replace.h"
#include "fs/manifest_paths.h"
#include "fs/target_guard.h"
#include "library/messages.h"
#include "library_store/library_layout.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using records::DeploymentMode;
using records::DeploymentRecord;

// Judges each deployment from the files, then acts on the verdicts: rows of deleted project copies
// go, behind copies are rewritten, and the rest only get their health written. The examination
// hands over its verdicts by position, so both halves must be given the same deployments in the
// same order. Before either destructive step, removing a row or replacing a folder, the state on
// disk is checked again, because it may have changed since the examination. One LibraryFiles
// object serves all copies of the skill, so the library files are located at most once.
DeploymentCheck judged(DeploymentHealth health, std::optional<std::string> error = std::nullopt) {
  return DeploymentCheck{health, std::move(error), false};
}

DeploymentCheck check_link(const DeploymentRecord& row, const stdfs::path& folder,
                           platform::FileOps& ops) {
  auto kind = deploy::inspect_link(row.target_path, folder, ops);
  // An inspection error means the target's state is unknown, so it is reported as broken with the
  // reason and not as missing. That also keeps it out of the deleted-copy check, which looks only
  // at missing targets.
  if (!kind) return judged(DeploymentHealth::LinkBroken, kind.error().text);
  switch (*kind) {
    case deploy::PathKind::Absent:
      return judged(DeploymentHealth::TargetMissing);
    case deploy::PathKind::LinkToSource:
      return judged(DeploymentHealth::Ok);
    case deploy::PathKind::ForeignLink:
      return judged(DeploymentHealth::LinkBroken);
    case deploy::PathKind::RealDir:
    case deploy::PathKind::RealFile:
      return judged(DeploymentHealth::LinkReplaced);
  }
  // Reached only if the kind holds a value outside the cases above; it keeps every path returning
  // a verdict.
  return judged(DeploymentHealth::LinkBroken);
}

DeploymentCheck check_copy(const DeploymentRecord& row, std::string_view library_hash) {
  auto manifest = skill::build_skill_manifest(row.target_path);
  // Any failure to build the manifest ends up as missing, even when the folder exists but cannot
  // be read. This health alone is therefore no proof of a deletion, which is why deleted_by_user
  // looks at the target itself.
  if (!manifest) return judged(DeploymentHealth::TargetMissing, manifest.error().text);
  return judged(
      deploy::copy_status_from_hashes(manifest->content_hash, row.deployed_hash, library_hash));
}

// A project deployment whose target is gone (not merely unreadable) while the project folder can
// still be read: the user deleted the copy.
bool deleted_by_user(const DeploymentRecord& row, platform::FileOps& ops) {
  // Only project deployments with a recorded root qualify, because the root is what the last step
  // uses as evidence.
  if (row.scope != records::DeploymentScope::Project || !row.project_root) return false;
  const auto target = ops.stat(row.target_path);
  // Only a not-found error counts as gone. A permission or I/O error leaves the row in place,
  // since the copy may still exist.
  if (target || !is_not_found_errno(target.error())) return false;
  // If the project folder cannot be read either, for example on an unmounted drive, the target's
  // absence says nothing about what the user did, and the row is kept.
  return ops.stat(*row.project_root).has_value();
}

DeploymentCheck check_deployment(const DeploymentRecord& row, const stdfs::path& folder,
                                 std::string_view library_hash, platform::FileOps& ops) {
  DeploymentCheck check = row.mode == DeploymentMode::Symlink ? check_link(row, folder, ops)
                                                              : check_copy(row, library_hash);
  // The extra stat calls are made only for missing targets; for every other health the flag stays
  // false.
  if (check.health == DeploymentHealth::TargetMissing)
    check.deleted_by_user = deleted_by_user(row, ops);
  return check;
}

bool is_behind_copy(const DeploymentRecord& row, const DeploymentCheck& check) {
  // Links are excluded because they have no content of their own to rewrite.
  return row.mode == DeploymentMode::Copy && check.health == DeploymentHealth::Behind;
}

// The library's manifest for rewriting behind copies; none when it cannot be built or lists a
// path that may not be joined to the folder.
std::optional<records::SkillManifest> library_manifest_for_rewrite(const stdfs::path& folder) {
  auto manifest = skill::build_skill_manifest(folder);
  if (!manifest) return std::nullopt;
  for (const records::ManifestFile& file : manifest->files) {
    // One refused path discards the whole manifest, not just that file: a rewrite from a partial
    // list would give a copy that does not match the manifest's hash.
    if (!fs::check_manifest_path(file.path)) return std::nullopt;
  }
  return std::move(*manifest);
}

// The library files of one skill, found on first use and then kept for its other copies.
class LibraryFiles {
 public:
  LibraryFiles(const stdfs::path& folder, const std::optional<records::SkillManifest>& manifest)
      : folder_(folder), manifest_(manifest) {}

  // Null when there is no manifest or a file cannot be read.
  const std::vector<fs::SourceFile>* get() {
    if (!manifest_) return nullptr;
    if (!read_) {
      // Set before the attempt, so a failure is remembered too. With three behind copies and one
      // unreadable library file, the files are looked for once and all three copies stay behind.
      read_ = true;
      auto files = skill::locate_manifest_files(folder_, manifest_->files);
      readable_ = files.has_value();
      if (readable_) files_ = std::move(*files);
    }
    return readable_ ? &files_ : nullptr;
  }
  // Dereferences the optional unchecked; call it only after get() has returned a non-null pointer.
  const records::SkillManifest& manifest() const { return *manifest_; }

 private:
  // Both members are references, so the folder and the examination's manifest must outlive this
  // object.
  const stdfs::path& folder_;
  const std::optional<records::SkillManifest>& manifest_;
  bool read_ = false;
  bool readable_ = false;
  std::vector<fs::SourceFile> files_;
};

// The outcome of bringing a behind copy up to date.
struct Rewrite {
  DeploymentCheck check;
  std::optional<std::string> deployed_hash;  // set when the copy was rewritten
};

// Rewrites a copy that was found behind, after checking once more that it still is: since the
// examination the user may have edited or replaced it.
Rewrite bring_up_to_date(deploy::DeployEnv& env, const stdfs::path& folder,
                         const DeploymentRecord& row, std::string_view library_hash,
                         LibraryFiles& library) {
  Rewrite out{check_copy(row, library_hash), std::nullopt};
  // If the copy was edited in the meantime, the fresh verdict is returned and the folder is left
  // untouched, so the user's changes are not overwritten.
  if (out.check.health != DeploymentHealth::Behind) return out;
  const auto* files = library.get();
  if (files == nullptr) return out;
  const stdfs::path target = row.target_path;
  auto behind = [](std::string text) -> Rewrite {
    return {judged(DeploymentHealth::Behind, std::move(text)), std::nullopt};
  };
  auto kind = deploy::inspect_link(target, std::nullopt, env.ops);
  if (!kind) return behind(kind.error().text);
  // The policy for recorded copies decides whether what now stands at the target may be replaced;
  // a refusal becomes the error text of a deployment that stays behind.
  if (auto refusal = deploy::deployment_conflict_message(
          *kind, deploy::policy_for_record(DeploymentMode::Copy))) {
    return behind(std::string(*refusal));
  }
  // Source and target must not overlap, otherwise replacing the target could destroy the library
  // folder it is written from.
  if (auto apart = fs::guard_source_target(folder, target, env.ops); !apart) {
    return behind(apart.error().text);
  }
  // Must come before the write, so that the suppression is already in place when the first change
  // to the target happens.
  env.suppression.suppress_watcher_path(target);
  if (auto written = fs::replace_target_dir(target, library.manifest(), *files, env.ops);
      !written) {
    return behind(written.error().text);
  }
  // The hash is the manifest's and not the record's, because the manifest describes the files that
  // were just written. The two can differ if the library folder changed after the record was read.
  return {judged(DeploymentHealth::Ok), library.manifest().content_hash};
}

// Deletes the row of a copy the user deleted, after checking that it is still gone. False when
// the row stays.
bool forget_deleted_copy(deploy::DeployEnv& env, const DeploymentRecord& row) {
  if (!deleted_by_user(row, env.ops)) return false;
  // If the database refuses the deletion, the row still exists, so false is returned and the
  // deployment stays in the listing.
  if (!db::delete_deployment(env.connection, row.id)) return false;
  logger("velmor_lib::commands::library::ingest")
      ->info(msg::kProjectCopyDeletedLog, row.target_path);
  return true;
}

}  // namespace

HealthExamination examine_deployments(const stdfs::path& root,
                                      const records::LibrarySkillRecord& record,
                                      const std::vector<DeploymentRecord>& deployments,
                                      platform::FileOps& ops) {
  HealthExamination examination;
  auto folder = library_store::library_entity_path(root, record.rel_path);
  // The checks stay empty here although deployments were passed, so a caller must test
  // library_folder before indexing them.
  if (!folder) return examination;
  examination.library_folder = *folder;
  examination.checks.reserve(deployments.size());
  bool any_behind = false;
  for (const DeploymentRecord& row : deployments) {
    examination.checks.push_back(check_deployment(row, *folder, record.content_hash, ops));
    any_behind = any_behind || is_behind_copy(row, examination.checks.back());
  }
  // Building the manifest goes through the whole library folder, so it is done once after the loop
  // and only when some copy needs it.
  if (any_behind) examination.library_manifest = library_manifest_for_rewrite(*folder);
  return examination;
}

std::vector<DeploymentRecord> apply_deployment_health(
    deploy::DeployEnv& env, db::DeploymentHealthWriter& writer,
    const records::LibrarySkillRecord& record, const std::vector<DeploymentRecord>& deployments,
    const HealthExamination& examination) {
  // Returns the input unchanged; reading checks[i] below would be out of range in this case.
  if (!examination.library_folder) return deployments;
  LibraryFiles library(*examination.library_folder, examination.library_manifest);
  std::vector<DeploymentRecord> listed;
  listed.reserve(deployments.size());
  for (size_t i = 0; i < deployments.size(); ++i) {
    const DeploymentRecord& row = deployments[i];
    Rewrite outcome{examination.checks[i], std::nullopt};
    // A forgotten deployment skips both the health write and the listing. If forgetting fails, it
    // goes on as an ordinary missing target.
    if (outcome.check.deleted_by_user && forget_deleted_copy(env, row)) continue;
    // Without a usable manifest the examined verdict stands, and the copy is written as behind.
    if (is_behind_copy(row, outcome.check) && examination.library_manifest) {
      outcome =
          bring_up_to_date(env, *examination.library_folder, row, record.content_hash, library);
    }
    (void)writer.write(row, outcome.check.health, outcome.deployed_hash, outcome.check.error);
    DeploymentRecord shown = row;
    shown.health_status = outcome.check.health;
    if (outcome.deployed_hash) shown.deployed_hash = *outcome.deployed_hash;
    listed.push_back(std::move(shown));
  }
  return listed;
}

std::vector<DeploymentRecord> refresh_deployment_health(
    deploy::DeployEnv& env, const records::LibrarySkillRecord& record,
    const std::vector<DeploymentRecord>& deployments) {
  db::DeploymentHealthWriter writer(env.connection);
  auto listed =
      apply_deployment_health(env, writer, record, deployments,
                              examine_deployments(env.library_root, record, deployments, env.ops));
  (void)writer.flush();
  // The flush comes after the last write and before the return, so buffered health reaches the
  // database while the caller still holds the lock.
  return listed;
}

}  // namespace velmor::library
