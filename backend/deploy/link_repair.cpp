// repair_link_deployment.
#include "deploy/link_repair.h"

#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "db/operation_journal.h"
#include "deploy/link_inspect.h"
#include "deploy/link_rebuild.h"
#include "deploy/messages.h"
#include "deploy/skill_deployment.h"
#include "deploy/target_lookup.h"
#include "fs/staged_delete.h"
#include "library_store/library_layout.h"
#include "skill/manifest.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;

// Both successful exits of repair_link_deployment build their answer here: an unchanged link
// passes the row's stored path, a rebuilt one the path of the new link. The scope is written as
// AgentGlobal without reading row.scope, because a project row refuses the link mode.
records::DeploymentOutcome repaired(const records::DeploymentRecord& row, std::string target) {
  records::DeploymentOutcome outcome = deployed(row.id, std::move(target));
  outcome.target_kind = records::DeploymentScope::AgentGlobal;
  outcome.target_instance_id = row.agent_instance_id;
  outcome.success = true;
  return outcome;
}

}  // namespace

// The checks run from cheap to specific: row, mode, library folder, manifest, then what stands at
// the target. The kind found there alone decides between refusing, updating only the row, and
// rebuilding.
Result<records::DeploymentOutcome> repair_link_deployment(DeployEnv& env,
                                                          std::string_view library_skill_id,
                                                          std::string_view deployment_id,
                                                          bool confirm_replace) {
  auto found = find_skill_deployment(env.connection, library_skill_id, deployment_id);
  if (!found) return fail(found.error());
  const records::DeploymentRecord& row = found->deployment;
  if (row.mode != records::DeploymentMode::Symlink) return fail(std::string(msg::kRepairNeedsLink));
  auto folder = library_store::library_entity_path(env.library_root, found->skill.rel_path);
  if (!folder) return fail(folder.error());
  // Built even for a link that proves correct and leaves the hash unused, so a library folder that
  // cannot be read is refused before a link to it is marked healthy or made.
  auto manifest = skill::build_skill_manifest(*folder);
  if (!manifest) return fail(manifest.error());
  const auto kind = inspect_link(stdfs::path(row.target_path), *folder, env.ops);
  if (!kind) return fail(kind.error());

  switch (*kind) {
    case PathKind::RealDir:
    case PathKind::RealFile:
      return fail(std::string(msg::kRepairRealTarget));
    case PathKind::LinkToSource:
      // Nothing on disk changes here. The row's own deployed_hash is handed back because this call
      // takes a hash together with the health.
      if (auto marked =
              db::set_deployment_health(env.connection, row.id, records::DeploymentHealth::Ok,
                                        row.deployed_hash, std::nullopt);
          !marked) {
        return fail(marked.error());
      }
      return repaired(row, row.target_path);
    case PathKind::ForeignLink:
      // confirm_replace matters for this kind alone. A link to some other folder stops here when
      // it is false and goes on to the rebuild when it is true; an absent target goes on without
      // asking.
      if (!confirm_replace) return fail(std::string(msg::kRepairNeedsConfirm));
      break;
    case PathKind::Absent:
      break;
  }
  auto rebuilt = rebuild_deployment_link(env, *folder, take_content_hash(std::move(*manifest)), row,
                                         fs::kLinkRepairPrefix, Announce::No);
  if (!rebuilt) return fail(rebuilt.error());
  if (rebuilt->staged) {
    // Runs only once the rebuild has succeeded, so a failed rebuild never reaches this deletion.
    if (auto removed = fs::remove_snapshot(*rebuilt->staged, env.ops); !removed) {
      return fail(removed.error());
    }
  }
  return repaired(row, path_text(rebuilt->link));
}

Result<records::DeploymentOutcome> repair_link_deployment_journaled(
    DeployEnv& env, std::string_view library_skill_id, std::string_view deployment_id,
    bool confirm_replace) {
  db::LibraryOperation operation{
      .operation_type = std::string(db::operation_types::kLibraryLinkRepair),
      .library_skill_id = std::string(library_skill_id),
      .source_path = std::string(deployment_id)};
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The repair runs as an argument, after the journal row is open, so its success or failure is
  // handed to the finishing call either way.
  return db::finish_library_operation(
      env.connection, *journal,
      repair_link_deployment(env, library_skill_id, deployment_id, confirm_replace),
      db::operation_phases::kDatabaseCommitted);
}

}  // namespace velmor::deploy
