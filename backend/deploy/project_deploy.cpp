// deploy_to_project_root: fresh copies, adopted folders and take-overs.
#include "deploy/project_deploy.h"

#include <fmt/format.h>

#include <optional>

#include "base/path_text.h"
#include "base/uuid.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "deploy/copy_status.h"
#include "deploy/link_inspect.h"
#include "deploy/messages.h"
#include "deploy/target_lookup.h"
#include "deploy/target_swap.h"
#include "fs/folder_replace.h"
#include "fs/target_guard.h"
#include "library_store/library_layout.h"
#include "library_store/skill_copy.h"
#include "library_store/staging_places.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using records::DeploymentOutcome;
using records::DeploymentRecord;
using records::LibrarySkillRecord;

struct ProjectTarget {
  const LibrarySkillRecord& skill;
  const stdfs::path& folder;  // the skill's library folder
  std::string_view project_root;
  const stdfs::path& target;
};

bool is_occupied_by_stranger(PathKind kind) {
  return kind == PathKind::ForeignLink || kind == PathKind::RealFile;
}

// What stands at the target once this skill is deployed there, with the old occupant (if one
// was moved) waiting aside.
struct Placed {
  std::string deployment_id;
  std::string target_path;
  TargetSwap swap;
};

// `deployed_hash` is the hash of the library folder as it is now: the stored row's may be stale,
// and a stale one would later read as a change on both sides.
DeploymentRecord project_row(const ProjectTarget& t, std::string target_path,
                             std::string deployed_hash, DeploymentHealth health) {
  const std::string now = records::now_rfc3339();
  DeploymentRecord row;
  row.id = uuid_text();
  row.library_skill_id = t.skill.id;
  row.target_path = std::move(target_path);
  row.scope = records::DeploymentScope::Project;
  row.project_id = std::string(t.project_root);
  row.project_root = std::string(t.project_root);
  row.mode = records::DeploymentMode::Copy;
  row.deployed_hash = std::move(deployed_hash);
  row.health_status = health;
  row.last_checked_at = row.created_at = row.updated_at = now;
  return row;
}

// A folder already at the target becomes the deployment as it is; its health says whether it
// matches the library.
Result<Placed> adopt_folder(DeployEnv& env, const ProjectTarget& t) {
  auto manifest = skill::build_skill_manifest(t.target);
  if (!manifest) {
    return fail(
        fmt::format(msg::kProjectSkillUnreadable, path_text(t.target), manifest.error().text));
  }
  auto library = skill::build_skill_manifest(t.folder);
  if (!library) return fail(library.error());
  std::string library_hash = take_content_hash(std::move(*library));
  const std::string hash = take_content_hash(std::move(*manifest));
  const DeploymentHealth health = copy_status_from_hashes(hash, library_hash, library_hash);
  DeploymentRecord row = project_row(t, path_text(t.target), std::move(library_hash), health);
  if (auto inserted = db::insert_deployment(env.connection, row); !inserted) {
    return fail(inserted.error());
  }
  return Placed{row.id, row.target_path, TargetSwap::untouched(t.target, env.ops)};
}

Result<Placed> copy_fresh(DeployEnv& env, const ProjectTarget& t, PathKind kind) {
  // No row may name the project's skill folder yet: named until the copy is recorded, so that
  // start-up clears what a kill leaves staged there.
  auto staging =
      library_store::record_staging_place(env.library_root, t.target.parent_path(), env.ops);
  if (!staging) return fail(staging.error());
  env.suppression.suppress_watcher_path(t.target);
  auto swap = kind == PathKind::Absent
                  ? Result<TargetSwap>(TargetSwap::untouched(t.target, env.ops))
                  : TargetSwap::begin(t.target, env.ops);
  if (!swap) return fail(swap.error());
  auto copy =
      library_store::copy_skill_into_dir(t.folder, t.target.parent_path(), t.skill.slug, env.ops);
  if (!copy) return fail(copy.error());
  swap->made(TargetSwap::Made::Folder);
  DeploymentRecord row = project_row(
      t, path_text(copy->path), take_content_hash(std::move(copy->manifest)), DeploymentHealth::Ok);
  if (auto inserted = db::insert_deployment(env.connection, row); !inserted) {
    return fail(inserted.error());
  }
  return Placed{row.id, row.target_path, std::move(*swap)};
}

// Makes sure this skill is deployed in the project root: the existing row, an adopted folder or a
// fresh copy.
Result<Placed> ensure_deployed(DeployEnv& env, const ProjectTarget& t) {
  auto existing = db::project_deployments_of_skill(env.connection, t.skill.id, t.project_root);
  if (!existing) return fail(existing.error());
  if (*existing) {
    return Placed{(*existing)->id, (*existing)->target_path,
                  TargetSwap::untouched(t.target, env.ops)};
  }
  if (auto apart = fs::guard_source_target(t.folder, t.target, env.ops); !apart) {
    return fail(apart.error());
  }
  const auto kind = inspect_link(t.target, t.folder, env.ops);
  if (!kind) return fail(kind.error());
  if (is_occupied_by_stranger(*kind)) return fail(std::string(msg::kProjectTargetOccupied));
  if (*kind == PathKind::RealDir) return adopt_folder(env, t);
  return copy_fresh(env, t, *kind);
}

// Another skill's deployment holds the target: its folder moves aside and this skill's content
// takes its place. Returns the library's content hash, which the row records afterwards.
Result<std::string> take_over(DeployEnv& env, const ProjectTarget& t,
                              std::optional<TargetSwap>& swap) {
  const auto kind = inspect_link(t.target, t.folder, env.ops);
  if (!kind) return fail(kind.error());
  auto manifest = skill::build_skill_manifest(t.folder);
  if (!manifest) return fail(manifest.error());
  if (is_occupied_by_stranger(*kind)) return fail(std::string(msg::kProjectTargetOccupied));
  if (*kind == PathKind::RealDir) {
    auto contents = skill::locate_manifest_files(t.folder, manifest->files);
    if (!contents) return fail(contents.error());
    env.suppression.suppress_watcher_path(t.target);
    auto aside = TargetSwap::begin(t.target, env.ops);
    if (!aside) return fail(aside.error());
    swap.emplace(std::move(*aside));
    if (auto written = fs::replace_target_dir(t.target, *manifest, *contents, env.ops); !written) {
      return fail(written.error());
    }
    swap->made(TargetSwap::Made::Folder);
  }
  return take_content_hash(std::move(*manifest));
}

Result<DeploymentOutcome> deploy_project(DeployEnv& env, std::string_view library_skill_id,
                                         std::string_view project_root, bool replace_conflicts) {
  auto skill = db::library_skill_by_id(env.connection, library_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return fail(std::string(msg::kLibrarySkillMissing));
  const stdfs::path target = stdfs::path(project_root) / ".agents" / "skills" / (*skill)->slug;
  auto other = deployment_at_target_for_skill(env.connection, target, library_skill_id);
  if (!other) return fail(other.error());
  if (*other && !replace_conflicts) return fail(install_collision_text(**other));
  auto folder = library_store::library_entity_path(env.library_root, (*skill)->rel_path);
  if (!folder) return fail(folder.error());
  const ProjectTarget t{**skill, *folder, project_root, target};

  std::optional<TargetSwap> taken;  // declared before the transaction: files go back last
  std::optional<std::string> takeover_hash;
  if (*other) {
    auto hash = take_over(env, t, taken);
    if (!hash) return fail(hash.error());
    takeover_hash = std::move(*hash);
  }
  auto transaction = db::Transaction::begin(env.connection);
  if (!transaction) return fail(transaction.error());
  if (*other) {
    auto deleted =
        db::delete_other_deployments_at_target(env.connection, path_text(target), library_skill_id);
    if (!deleted) return fail(deleted.error());
  }
  auto placed = ensure_deployed(env, t);
  if (!placed) return fail(placed.error());
  if (takeover_hash) {
    auto set = db::set_deployment_health(env.connection, placed->deployment_id,
                                         DeploymentHealth::Ok, *takeover_hash, std::nullopt);
    if (!set) return fail(set.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  placed->swap.commit();
  if (taken) taken->commit();
  return deployed(std::move(placed->deployment_id), std::move(placed->target_path));
}

}  // namespace

DeploymentOutcome deploy_to_project_root(DeployEnv& env, std::string_view library_skill_id,
                                         std::string_view project_root, bool replace_conflicts) {
  return project_outcome(project_root,
                         deploy_project(env, library_skill_id, project_root, replace_conflicts));
}

}  // namespace velmor::deploy
