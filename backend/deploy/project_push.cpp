// push_project_copy and the write of library content into a project copy.
#include "deploy/project_push.h"

#include "deploy/copy_rewrite.h"
#include "deploy/copy_status.h"
#include "deploy/link_inspect.h"
#include "deploy/messages.h"
#include "deploy/project_copy.h"
#include "deploy/replace_policy.h"
#include "fs/reusable_files.h"
#include "fs/target_guard.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::deploy {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;

// The manifest has to describe the library folder as it is now: it is both the list of files to
// find there and the content recorded for the deployment. Both callers build it just before. All
// checks come before the rewrite, so a refusal leaves the copy untouched.
Result<void> write_library_into_copy(DeployEnv& env, const stdfs::path& library_folder,
                                     const records::SkillManifest& manifest,
                                     const stdfs::path& copy_folder,
                                     const records::DeploymentRecord& deployment,
                                     const records::SkillManifest* current) {
  std::optional<fs::ReusableFiles> reuse;
  // Only files on which the copy's present manifest and the new one match can be reused. Without a
  // manifest of the copy, each file is taken from the library.
  if (current) reuse = fs::match_reusable_files(copy_folder, current->files, manifest.files);
  const fs::ReusableFiles* reused = reuse ? &*reuse : nullptr;
  auto contents = skill::locate_manifest_files(library_folder, manifest.files);
  if (!contents) return fail(contents.error());
  if (auto apart = fs::guard_source_target(library_folder, copy_folder, env.ops); !apart) {
    return fail(apart.error());
  }
  // A copy row never covers a link or a file at its place: whatever the user put there stays.
  const auto kind = inspect_link(copy_folder, std::nullopt, env.ops);
  if (!kind) return fail(kind.error());
  // An empty place needs no policy, as there is nothing to cover. Otherwise the policy for an
  // existing copy decides by the kind of thing found, and its message becomes the error.
  if (*kind != PathKind::Absent) {
    if (auto refusal = deployment_conflict_message(*kind, ReplacePolicy::ExistingCopy)) {
      return fail(std::string(*refusal));
    }
  }
  // Announced only after the last refusal and right before the write, so a push that is turned
  // down does not silence the watcher for changes the user makes.
  env.suppression.suppress_watcher_path(copy_folder);
  const fs::TreeContents files(*contents);
  // Files and deployment row are handed over in one request. The manifest, the located contents
  // and the reuse match belong to this function or its caller and stay alive until the call
  // returns.
  return rewrite_copy_deployment(env.connection, env.library_root,
                                 {.operation = "write library content into a project copy",
                                  .library_skill_id = deployment.library_skill_id,
                                  .deployment_id = deployment.id,
                                  .target = copy_folder,
                                  .manifest = manifest,
                                  .contents = files,
                                  .reuse = reused},
                                 env.ops);
}

// No status is judged here, so local changes in the copy are overwritten without question. Callers
// must have settled that first, as resolve_divergence does for use_library and keep_both.
Result<void> overwrite_project_copy(DeployEnv& env, const stdfs::path& library_folder,
                                    const stdfs::path& copy_folder,
                                    const records::DeploymentRecord& deployment,
                                    const records::SkillManifest* current) {
  auto manifest = skill::build_skill_manifest(library_folder);
  if (!manifest) return fail(manifest.error());
  return write_library_into_copy(env, library_folder, *manifest, copy_folder, deployment, current);
}

Result<records::ProjectDeploymentResult> push_project_copy(DeployEnv& env,
                                                           std::string_view library_skill_id,
                                                           std::string_view project_root) {
  // The row is refreshed here, while pull and the divergence actions keep it, because the status
  // below is judged by the row's hash and not by the manifest built from the folder.
  auto copy = find_project_copy(env.connection, env.library_root, library_skill_id, project_root,
                                LibraryRowRefresh::Refresh);
  if (!copy) return fail(copy.error());
  auto library = skill::build_skill_manifest(copy->library_folder);
  if (!library) return fail(library.error());
  // A failure is not returned at once, since a deleted copy is a case that push repairs. The error
  // is kept for the missing-target branch below.
  auto current = skill::build_skill_manifest(copy->copy_folder);

  // With deployed A, copy A and library B the copy is only behind and gets written. With copy B it
  // carries the project's own changes, and the push is refused whether or not the library moved
  // too.
  const auto status = copy_status_from_hashes(
      current ? std::optional<std::string_view>(current->content_hash) : std::nullopt,
      copy->deployment.deployed_hash, copy->skill.content_hash);
  switch (status) {
    case DeploymentHealth::Ok:
      return project_copy_result(copy->deployment);
    case DeploymentHealth::LocallyModified:
    case DeploymentHealth::Diverged:
      return fail(std::string(msg::kPushRefused));
    // No hash can mean that the folder is gone or that it could not be read, and the look at the
    // path tells the two apart.
    case DeploymentHealth::TargetMissing: {
      // Content is written only where nothing stands; anything else unreadable stays untouched.
      const auto kind = inspect_link(copy->copy_folder, std::nullopt, env.ops);
      if (!kind) return fail(kind.error());
      // Reading this error relies on the missing status being given only when the copy's manifest
      // failed; with a manifest present there would be no error to read.
      if (*kind != PathKind::Absent) return fail(current.error());
      break;
    }
    default:
      break;
  }
  // For a missing copy there is no manifest to pass, so the whole folder is written anew from the
  // library.
  if (auto written = write_library_into_copy(env, copy->library_folder, *library, copy->copy_folder,
                                             copy->deployment, current ? &*current : nullptr);
      !written) {
    return fail(written.error());
  }
  return project_copy_result(copy->deployment);
}

}  // namespace velmor::deploy
