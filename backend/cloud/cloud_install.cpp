// The cloud install and its journalled form.
#include "cloud/cloud_install.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/path_compare.h"
#include "base/path_text.h"
#include "cloud/install_choice.h"
#include "cloud/install_folder_write.h"
#include "cloud/install_records.h"
#include "cloud/install_target_check.h"
#include "cloud/messages.h"
#include "db/messages.h"
#include "db/operation_journal.h"
#include "deploy/deploy_entry.h"
#include "deploy/target_lookup.h"
#include "library/record_from_folder.h"
#include "library_store/library_layout.h"
#include "skill/download_verify.h"

namespace velmor::cloud {
namespace {

using records::CloudInstallArgs;

// Puts one cloud skill version into the library and deploys it. The journalled entry checks the
// project roots, opens a journal row, runs the plain install and closes the row with its outcome.
// The plain install checks the download, settles on a reused or new skill, works out its place,
// then writes files before rows, because the rows are derived from the folder as written.
// Deployment comes last and takes the library id and path chosen earlier, so a failed deployment
// undoes neither files nor rows.
db::AttributionUpsert attribution_of_install(const CloudInstallArgs& request,
                                             std::string library_skill_id) {
  return db::AttributionUpsert{std::move(library_skill_id),  request.owner_user_id,
                               request.cloud_skill_id,       request.workspace_id,
                               request.workspace_type,       request.cloud_version_id,
                               request.manifest.content_hash};
}

// Works on the text alone, with "/" as the separator: ".spaces/w1/pdf-tools" gives "pdf-tools",
// and a path without a slash comes back whole.
std::string last_segment(std::string_view rel_path) {
  const auto slash = rel_path.rfind('/');
  return std::string(slash == std::string_view::npos ? rel_path : rel_path.substr(slash + 1));
}

// Where the skill lies once written, and the names its deployments take.
struct InstallPlace {
  // Relative to the library root, for a reused skill as stored in its record.
  std::string rel_path;
  // Equal to the folder name for a new skill. A reused skill brings its recorded slug, which need
  // not match the last segment of `rel_path`, so the target check is given both names.
  std::string slug;
};

// A reused skill keeps its folder, but the attribution still stores the workspace id, which must
// be one a new install would take.
Result<InstallPlace> install_place(const CloudInstallArgs& request, const InstallChoice& choice) {
  // The recorded path and slug are taken unchanged, so existing deployments keep pointing at the
  // same folder even when the request names another directory.
  if (choice.reused) {
    if (auto checked = library_store::check_workspace_id(request.workspace_id); !checked) {
      return fail(checked.error());
    }
    return InstallPlace{choice.reused->rel_path, choice.reused->slug};
  }
  // Fails for an id or folder name that cannot form a space path, and nothing has been written at
  // this point.
  auto rel_path = library_store::space_rel_path(request.workspace_id, choice.folder_name);
  if (!rel_path) return fail(rel_path.error());
  return InstallPlace{std::move(*rel_path), choice.folder_name};
}

// Writes the files and the rows of a new skill; on a row failure the folder goes again.
Result<void> install_new(deploy::DeployEnv& env, const CloudInstallArgs& request,
                         const InstallChoice& choice, const InstallPlace& place) {
  const FolderWriteEnv write_env{env.library_root, env.suppression, env.ops};
  auto written = place_new_install(write_env, place.rel_path, request.manifest, request.files);
  if (!written) return fail(written.error());
  // Built from the written folder, so it has to follow the placing. The id comes from the choice
  // and is used for the record and the attribution alike, which ties the two rows together.
  const records::LibrarySkillRecord record = new_install_record(
      written->folder(), request.manifest, choice.library_skill_id, place.rel_path, place.slug);
  if (auto recorded = record_new_install(env.connection, record,
                                         attribution_of_install(request, choice.library_skill_id),
                                         request.listing);
      !recorded) {
    return fail(fmt::format(msg::kInstallRowsFailed, recorded.error().text));
  }
  // Reached only once the rows are in. Each earlier return leaves the handle without this call,
  // and that is what makes the new folder go again when it leaves scope.
  written->keep();
  return {};
}

// Writes the files into a reused skill's folder and its rows; on a row failure the folder gets
// its old content back, or the answer says where that content waits when it cannot come back.
Result<void> install_reused(deploy::DeployEnv& env, const CloudInstallArgs& request,
                            const InstallChoice& choice, const InstallPlace& place) {
  const FolderWriteEnv write_env{env.library_root, env.suppression, env.ops};
  auto written = overwrite_library_entity(write_env, choice.library_skill_id, place.rel_path,
                                          request.manifest, request.files);
  if (!written) return fail(written.error());
  auto folder = library_store::library_entity_path(env.library_root, place.rel_path);
  if (!folder) return fail(folder.error());
  // The last argument tells the row step whether the skill was taken over rather than merely
  // reused. The record row exists already, so only its content columns, the attribution and the
  // listing are passed on.
  if (auto recorded = record_reused_install(
          env.connection, attribution_of_install(request, choice.library_skill_id),
          request.manifest, *folder, request.listing, choice.kind == InstallKind::TakenOver);
      !recorded) {
    // Called explicitly instead of being left to the handle's end, because the answer matters: a
    // returned path means the old content could not come back and waits there, and the message
    // must name it.
    if (auto kept_at = written->take_back()) {
      return fail(fmt::format(msg::kInstallRestoreFailed, path_text(*kept_at),
                              recorded.error().text));
    }
    // The old content is back, so the failing step's own text is enough and is passed on without a
    // wrapper.
    return recorded;
  }
  written->keep();
  return {};
}

}  // namespace

Result<records::CloudInstallResult> install_cloud_skill(
    deploy::DeployEnv& env, const CloudInstallArgs& request,
    std::span<const records::AgentInstance> instances) {
  // Comes before any choice or write, so a download that does not match its manifest leaves
  // folders and rows as they were.
  if (auto verified = skill::verify_downloaded_files(request.manifest, request.files); !verified) {
    return fail(verified.error());
  }
  if (!library::lists_top_level_skill_md(request.manifest)) {
    return fail(std::string(msg::kSkillMdMissing));
  }
  const InstallIdentity identity{request.owner_user_id,  request.cloud_skill_id,
                                 request.directory_name, request.manifest.content_hash,
                                 request.workspace_id,   request.confirm_overwrite};
  // The choice fixes the library skill id for everything that follows: the target check, the rows,
  // the deployment and the result.
  auto choice = choose_install_folder(env.connection, env.library_root, identity, env.ops);
  if (!choice) return fail(choice.error());
  auto place = install_place(request, *choice);
  if (!place) return fail(place.error());
  // Has to run before the files are written, since a collision found later would already have
  // changed the library. With `confirm_overwrite` the check is skipped, and the same flag travels
  // to the deployment.
  if (!request.confirm_overwrite) {
    if (auto free = check_install_targets(
            env.connection, choice->library_skill_id, last_segment(place->rel_path), place->slug,
            request.target_instance_ids, request.target_project_roots, instances);
        !free) {
      return fail(free.error());
    }
  }
  auto installed = choice->reused ? install_reused(env, request, *choice, *place)
                                  : install_new(env, request, *choice, *place);
  if (!installed) return fail(installed.error());
  const deploy::DeployRequest targets{request.target_instance_ids, request.target_project_roots,
                                      request.confirm_overwrite};
  // Individual targets that fail are carried inside `outcomes`; the error branch below is for a
  // failure of the whole call.
  auto outcomes =
      deploy::deploy_to_targets(env, choice->library_skill_id, place->rel_path, targets, instances);
  if (!outcomes) return fail(outcomes.error());
  return records::CloudInstallResult{choice->library_skill_id, std::move(*outcomes)};
}

Result<records::CloudInstallResult> install_cloud_skill_journaled(
    deploy::DeployEnv& env, const agents::DetectionContext& detection,
    const CloudInstallArgs& request) {
  // Checked before the journal opens, so a refused root leaves no journal row behind.
  if (auto roots = deploy::check_project_roots(request.target_project_roots); !roots) {
    return fail(roots.error());
  }
  const std::vector<records::AgentInstance> instances = deploy::sorted_agent_instances(detection);
  // The library skill id stays unset here, because it is known only after the install has chosen
  // or created the skill.
  db::LibraryOperation operation{.operation_type = std::string(db::operation_types::kCloudInstall),
                                 .source_path = request.cloud_skill_id,
                                 .source_hash = request.manifest.content_hash};
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The install runs while the arguments are evaluated, so it starts after the journal row exists
  // and its result, good or bad, reaches the finishing step.
  auto result = db::finish_library_operation(env.connection, *journal,
                                             install_cloud_skill(env, request, instances),
                                             db::operation_phases::kCompleted);
  if (!result) return result;
  // Fills in the owner that could not be given when the row was opened. A failure here is answered
  // as an error although the skill is installed and deployed.
  if (auto owned =
          db::set_library_operation_skill(env.connection, *journal, result->library_skill_id);
      !owned) {
    return fail(fmt::format(db::msg::kInstallOwnerRecordFailed, owned.error().text));
  }
  return result;
}

}  // namespace velmor::cloud
