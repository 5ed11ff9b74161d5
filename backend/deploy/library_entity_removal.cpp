// remove_library_entity.
#include "deploy/library_entity_removal.h"

#include <fmt/format.h>

#include <vector>

#include "base/log.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/operation_journal.h"
#include "db/transaction.h"
#include "deploy/link_inspect.h"
#include "deploy/messages.h"
#include "deploy/replace_policy.h"
#include "fs/messages.h"
#include "fs/staged_delete.h"
#include "library_store/library_layout.h"
#include "skill/manifest.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentRecord;

// A deployment as the check pass found it: whether its target is moved away with the skill.
struct Checked {
  // Points into the vector of rows held by remove_library_entity, which must stay alive and
  // unmodified until staging is done.
  const DeploymentRecord* row;
  // False only for a changed copy during a prune. delete_rows works from the full row list and
  // ignores this flag, so the row goes either way.
  bool removes_target;
};

// A copy that no longer holds what was deployed into it: its content cannot be proven to be ours.
bool copy_was_changed(const DeploymentRecord& row, PathKind kind) {
  // Links, and copies whose target is absent, hold no edited content to protect. Answering here
  // also avoids hashing a folder for them.
  if (row.mode != records::DeploymentMode::Copy || kind != PathKind::RealDir) return false;
  auto manifest = skill::build_skill_manifest(row.target_path);
  return !manifest || manifest->content_hash != row.deployed_hash;
}

// Every target is announced, looked at and checked against what its row allows, before anything
// moves; the first refusal ends the removal.
Result<std::vector<Checked>> check_targets(DeployEnv& env, const stdfs::path& folder,
                                           const std::vector<DeploymentRecord>& rows,
                                           Removal removal) {
  std::vector<Checked> checked;
  for (const DeploymentRecord& row : rows) {
    const stdfs::path target = row.target_path;
    // Comes before the look at the target, so a target whose check then fails or is refused has
    // been announced as well.
    env.suppression.suppress_watcher_path(target);
    // The skill's library folder is the expected source. inspect_link compares the stored link
    // text first, so during a prune, when that folder is already gone, a link to it can still
    // count as LinkToSource.
    const auto kind = inspect_link(target, folder, env.ops);
    if (!kind) return fail(kind.error());
    if (auto refusal = deployment_conflict_message(*kind, policy_for_record(row.mode))) {
      return fail(std::string(*refusal));
    }
    // Example: a copy row has deployed hash A and its folder now hashes to B. Under Prune `keeps`
    // is true and the folder stays; under Full `keeps` is false, the hash is never computed and
    // the folder is staged.
    const bool keeps = removal == Removal::Prune && copy_was_changed(row, *kind);
    checked.push_back(Checked{&row, !keeps});
  }
  return checked;
}

// Moves every removed target aside in its own folder, then the library folder into the backups
// folder. On a failure everything moved so far goes back.
Result<void> stage_all(DeployEnv& env, const stdfs::path& folder,
                       const std::vector<Checked>& checked, std::vector<fs::StagedEntry>& staged) {
  // Stages one path and remembers where it came from and where it went, the pair that
  // restore_staged_paths needs. When stage_for_delete succeeds without giving a staged path,
  // nothing is recorded, so there is nothing to restore or delete later.
  auto move_aside = [&](const stdfs::path& path, const stdfs::path& into,
                        std::string_view prefix) -> Result<void> {
    auto moved = fs::stage_for_delete(path, into, prefix, env.ops);
    if (!moved) return fail(moved.error());
    if (*moved) staged.push_back(fs::StagedEntry{path, **moved});
    return {};
  };
  for (const Checked& c : checked) {
    if (!c.removes_target) continue;
    const stdfs::path target = c.row->target_path;
    const auto parent = path_parent(target);
    // A target without a parent has no folder to be staged in. It becomes an ordinary failure
    // here, so the branch below also restores the targets moved before it.
    Result<void> moved = parent ? move_aside(target, *parent, fs::kUninstallPrefix)
                                : fail(fmt::format(fs::msg::kStageNoParent, path_text(target)));
    if (!moved) {
      fs::restore_staged_paths(staged, env.ops);
      return moved;
    }
  }
  // The library folder goes last, once every target has been moved, and into the backups folder
  // instead of beside itself.
  auto moved = move_aside(folder, library_store::library_backups_dir(env.library_root),
                          fs::kLibraryRemovePrefix);
  if (!moved) fs::restore_staged_paths(staged, env.ops);
  return moved;
}

// Deletes the deployment rows one by one, then the skill. Any failed delete returns before commit,
// and the caller then moves the staged entries back.
Result<void> delete_rows(db::Connection& connection, std::string_view library_skill_id,
                         const std::vector<DeploymentRecord>& rows) {
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  for (const DeploymentRecord& row : rows) {
    if (auto deleted = db::delete_deployment(connection, row.id); !deleted) return deleted;
  }
  if (auto deleted = db::delete_library_skill(connection, library_skill_id); !deleted) {
    return deleted;
  }
  return transaction->commit();
}

// Uses stat, which follows links, so a library root that is itself a link to a folder counts. A
// failed stat counts as no folder.
bool is_directory(platform::FileOps& ops, const stdfs::path& path) {
  const auto found = ops.stat(path);
  return found && found->type == platform::EntryType::Directory;
}

}  // namespace

Result<void> remove_library_entity(DeployEnv& env, std::string_view library_skill_id,
                                   Removal removal) {
  // This answers success before the database is read, so a prune without a library root does not
  // even report an unknown skill.
  if (removal == Removal::Prune && !is_directory(env.ops, env.library_root)) return {};
  auto skill = db::library_skill_by_id(env.connection, library_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return fail(std::string(msg::kLibrarySkillMissing));
  auto folder = library_store::library_entity_path(env.library_root, (*skill)->rel_path);
  if (!folder) return fail(folder.error());
  auto rows = db::deployments_of_skill(env.connection, library_skill_id);
  if (!rows) return fail(rows.error());

  auto checked = check_targets(env, *folder, *rows, removal);
  if (!checked) return fail(checked.error());
  // Filled by stage_all but owned here, because a failure in delete_rows must still be able to
  // undo the moves.
  std::vector<fs::StagedEntry> staged;
  if (auto moved = stage_all(env, *folder, *checked, staged); !moved) return moved;
  if (auto deleted = delete_rows(env.connection, library_skill_id, *rows); !deleted) {
    fs::restore_staged_paths(staged, env.ops);
    return deleted;
  }
  // The rows are gone by now, so a failed delete is only logged, the loop goes on to the remaining
  // entries, and the removal still succeeds.
  for (const fs::StagedEntry& entry : staged) {
    if (auto removed = fs::remove_snapshot(entry.staged, env.ops); !removed) {
      logger("velmor_lib::commands::library::deployments")
          ->warn(msg::kLibraryRemoveBackupLeft, removed.error().text);
    }
  }
  return {};
}

Result<void> remove_library_entity_journaled(DeployEnv& env, std::string_view library_skill_id) {
  db::LibraryOperation operation{.operation_type = std::string(db::operation_types::kLibraryRemove),
                                 .library_skill_id = std::string(library_skill_id)};
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The removal runs while the arguments are evaluated, so it is over before the journal row is
  // finished with its result. Removal::Full applies through the default argument.
  return db::finish_library_operation(env.connection, *journal,
                                      remove_library_entity(env, library_skill_id),
                                      db::operation_phases::kDatabaseCommitted);
}

}  // namespace velmor::deploy
