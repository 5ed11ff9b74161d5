// resolve_divergence and its three actions.
#include "deploy/project_divergence.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/echoed_input.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "deploy/copy_status.h"
#include "deploy/messages.h"
#include "deploy/project_copy.h"
#include "deploy/project_pull.h"
#include "deploy/project_push.h"
#include "fs/messages.h"
#include "library_store/library_layout.h"
#include "skill/manifest.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;

// "<copy name>-diverged-backup-<deployment id>-<uuid without hyphens>", beside the copy.
Result<stdfs::path> backup_path(const stdfs::path& copy_folder, std::string_view deployment_id) {
  // The backup takes the copy's own parent, so the later move is a rename within one directory. A
  // path without a parent is refused before anything is touched.
  const auto parent = path_parent(copy_folder);
  if (!parent) return fail(std::string(fs::msg::kTargetNoParent));
  const auto name = path_file_name(copy_folder);
  // The fresh uuid gives each call its own name, so settling the same deployment by keep_both
  // twice leaves two backups side by side. The deployment id alone would repeat, and the second
  // rename, which replaces nothing, would fail.
  std::string hex = uuid_text();
  std::erase(hex, '-');
  return *parent /
         fmt::format("{}-diverged-backup-{}-{}", name ? path_text(*name) : "", deployment_id, hex);
}

// The move has to come first: it empties the copy's place, so the overwrite that follows finds
// nothing there to replace. If the overwrite then fails, its error is returned and the project's
// content stays under the backup name, not at the copy's place.
Result<void> keep_both(DeployEnv& env, const ProjectCopy& copy) {
  auto backup = backup_path(copy.copy_folder, copy.deployment.id);
  if (!backup) return fail(backup.error());
  if (auto moved = env.ops.rename_noreplace(copy.copy_folder, *backup); !moved) {
    return fail(fmt::format(msg::kKeepBothMoveFailed, io_error_text(moved.error())));
  }
  // Nothing is taken over from the kept copy: its files must never share content with the new
  // copy's.
  return overwrite_project_copy(env, copy.library_folder, copy.copy_folder, copy.deployment);
}

}  // namespace

Result<ProjectDivergenceAction> parse_divergence_action(std::string_view text) {
  const auto action = records::enum_from_text<ProjectDivergenceAction>(text);
  if (!action) return fail(fmt::format(msg::kUnknownDivergenceAction, echoed_input(text)));
  return *action;
}

Result<void> apply_divergence_resolution(DeployEnv& env, const records::LibrarySkillRecord& skill,
                                         const stdfs::path& copy_folder,
                                         std::string_view deployment_id,
                                         const records::SkillManifest* earlier) {
  // The manifest is built here rather than handed in by resolve_divergence, because its file list
  // and hash decide what is placed in the library and what both rows record. It should describe
  // the folder as close to the take-back as possible.
  auto manifest = skill::build_skill_manifest(copy_folder);
  if (!manifest) {
    return fail(
        fmt::format(msg::kProjectSkillUnreadable, path_text(copy_folder), manifest.error().text));
  }
  auto library_folder = library_store::library_entity_path(env.library_root, skill.rel_path);
  if (!library_folder) return fail(library_folder.error());
  return take_back_project_copy(env, skill, *library_folder, copy_folder, *manifest, deployment_id,
                                TakeBack::KeepTarget, earlier);
}

Result<records::ProjectDeploymentResult> resolve_divergence(DeployEnv& env,
                                                            std::string_view library_skill_id,
                                                            std::string_view project_root,
                                                            ProjectDivergenceAction action) {
  // The library row is left as stored. Its hash serves below only when the library folder's
  // manifest cannot be built, so the judgement normally rests on the folder itself.
  auto copy = find_project_copy(env.connection, env.library_root, library_skill_id, project_root,
                                LibraryRowRefresh::Keep);
  if (!copy) return fail(copy.error());
  const auto current = skill::build_skill_manifest(copy->copy_folder);
  const auto library = skill::build_skill_manifest(copy->library_folder);
  // Three hashes are compared: copy, last deployed, library. With deployed A, copy B and library C
  // both sides have moved, which is the diverged case. With deployed A, copy B and library A only
  // the copy has, and the call is refused below. A copy whose manifest fails is passed as no hash
  // at all.
  const auto status = copy_status_from_hashes(
      current ? std::optional<std::string_view>(current->content_hash) : std::nullopt,
      copy->deployment.deployed_hash,
      library ? std::string_view(library->content_hash)
              : std::string_view(copy->skill.content_hash));
  if (status != DeploymentHealth::Diverged) {
    return fail(fmt::format(msg::kNotDiverged, records::enum_text(status)));
  }

  // A default Result<void> counts as success, so each action has to assign it; a new enumerator
  // without a case here would be reported as settled with nothing done.
  Result<void> done;
  switch (action) {
    case ProjectDivergenceAction::KeepTarget:
      // A null manifest only switches off the reuse of unchanged files; every file is then copied
      // from the project.
      done = apply_divergence_resolution(env, copy->skill, copy->copy_folder, copy->deployment.id,
                                         library ? &*library : nullptr);
      break;
    case ProjectDivergenceAction::UseLibrary:
      // The copy's own manifest lets files that are already the same in the copy be reused. The
      // overwrite builds the library manifest again and fails if it cannot, even though the
      // judgement above could fall back on the row's hash.
      done = overwrite_project_copy(env, copy->library_folder, copy->copy_folder, copy->deployment,
                                    current ? &*current : nullptr);
      break;
    case ProjectDivergenceAction::KeepBoth:
      done = keep_both(env, *copy);
      break;
  }
  if (!done) return fail(done.error());
  return project_copy_result(copy->deployment);
}

Result<records::ProjectDeploymentResult> parse_and_resolve_divergence(
    DeployEnv& env, std::string_view library_skill_id, std::string_view project_root,
    std::string_view action_text) {
  // Parsing needs neither the database nor the disk, so a mistyped action costs nothing and its
  // error is not hidden behind a failed lookup.
  auto action = parse_divergence_action(action_text);
  if (!action) return fail(action.error());
  return resolve_divergence(env, library_skill_id, project_root, *action);
}

}  // namespace velmor::deploy
