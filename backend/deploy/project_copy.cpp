// find_project_copy and the small pieces the project copy commands share.
#include "deploy/project_copy.h"

#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "deploy/messages.h"
#include "deploy/target_lookup.h"
#include "library_store/library_layout.h"
#include "library_store/row_refresh.h"
#include "skill/manifest.h"

namespace velmor::deploy {

namespace stdfs = std::filesystem;

// Works in two steps: settle the skill record, then find its folder and project row from it. The
// returned ProjectCopy owns all its parts.
Result<ProjectCopy> find_project_copy(db::Connection& connection, const stdfs::path& library_root,
                                      std::string_view library_skill_id,
                                      std::string_view project_root, LibraryRowRefresh refresh) {
  auto loaded = db::library_skill_by_id(connection, library_skill_id);
  if (!loaded) return fail(loaded.error());
  // Two levels are checked: the outer result is a database failure, the inner optional a skill
  // that does not exist.
  if (!*loaded) return fail(std::string(msg::kLibrarySkillMissing));
  records::LibrarySkillRecord skill = std::move(**loaded);
  if (refresh == LibraryRowRefresh::Refresh) {
    auto refreshed = library_store::refresh_library_skill_row(connection, library_root, skill);
    if (!refreshed) return fail(refreshed.error());
    // The whole record is replaced before rel_path is read below, so the folder and the returned
    // skill both come from the refreshed row.
    skill = std::move(*refreshed);
  }
  auto folder = library_store::library_entity_path(library_root, skill.rel_path);
  if (!folder) return fail(folder.error());
  auto row = db::project_deployments_of_skill(connection, library_skill_id, project_root);
  if (!row) return fail(row.error());
  if (!*row) return fail(std::string(msg::kProjectNotLinked));
  // Copied out first because the row is moved into the result on the next line, before its last
  // member is initialised.
  stdfs::path copy_folder = (*row)->target_path;
  return ProjectCopy{std::move(skill), std::move(*folder), std::move(**row),
                     std::move(copy_folder)};
}

Result<std::string> folder_content_hash(const stdfs::path& folder) {
  auto manifest = skill::build_skill_manifest(folder);
  if (!manifest) return fail(manifest.error());
  return take_content_hash(std::move(*manifest));
}

// Drops the error text on purpose of the return type: a missing folder and an unreadable file both
// give no hash, while folder_content_hash keeps the reason.
std::optional<std::string> project_copy_hash(const stdfs::path& copy_folder) {
  auto hash = folder_content_hash(copy_folder);
  if (!hash) return std::nullopt;
  return std::move(*hash);
}

// The status is fixed, not read from deployment.health_status, so call this only after the command
// has succeeded.
records::ProjectDeploymentResult project_copy_result(const records::DeploymentRecord& deployment) {
  return records::ProjectDeploymentResult{deployment.id, deployment.target_path,
                                          records::DeploymentHealth::Ok};
}

}  // namespace velmor::deploy
