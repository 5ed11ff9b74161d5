// uninstall_deployment.
#include "deploy/uninstall_deployment.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "db/operation_journal.h"
#include "db/transaction.h"
#include "deploy/link_inspect.h"
#include "deploy/messages.h"
#include "deploy/replace_policy.h"
#include "fs/messages.h"
#include "fs/staged_delete.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;

// Takes a deployment away in an order that can be undone up to the database commit: check the
// target against its row, rename it aside, delete the row, then delete the renamed entry. A
// failure before the commit puts the target back, and one after it is only logged. The journaled
// entry point wraps the same work in an operation row. This helper gives the row deletion a
// transaction of its own, and an early return leaves it uncommitted.
Result<void> delete_row(db::Connection& connection, std::string_view id) {
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  if (auto deleted = db::delete_deployment(connection, id); !deleted) return deleted;
  return transaction->commit();
}

}  // namespace

Result<void> uninstall_deployment(DeployEnv& env, std::string_view library_skill_id,
                                  std::string_view deployment_id) {
  auto rows = db::deployments_of_skill(env.connection, library_skill_id);
  if (!rows) return fail(rows.error());
  const auto row = std::find_if(rows->begin(), rows->end(),
                                [&](const auto& r) { return r.id == deployment_id; });
  // The rows are those of this skill alone, so an id that belongs to another skill's deployment
  // also ends here.
  if (row == rows->end()) return fail(std::string(msg::kDeploymentMissing));

  const stdfs::path target = row->target_path;
  // Comes before the rename, so the path is already suppressed when the target changes.
  env.suppression.suppress_watcher_path(target);
  const auto kind = inspect_link(target, std::nullopt, env.ops);
  if (!kind) return fail(kind.error());
  // The row's mode decides what may be removed; a refusal returns while both target and row are
  // untouched.
  if (auto refusal = deployment_conflict_message(*kind, policy_for_record(row->mode))) {
    return fail(std::string(*refusal));
  }
  const auto parent = path_parent(target);
  if (!parent) return fail(fmt::format(fs::msg::kStageNoParent, path_text(target)));
  auto staged = fs::stage_for_delete(target, *parent, fs::kUninstallPrefix, env.ops);
  if (!staged) return fail(staged.error());

  if (auto deleted = delete_row(env.connection, row->id); !deleted) {
    // An empty *staged means nothing was moved, so only the row was at stake.
    if (*staged) {
      const fs::StagedEntry entry{target, **staged};
      fs::restore_staged_paths(std::span(&entry, 1), env.ops);
    }
    return deleted;
  }
  if (*staged) {
    // The row is already gone for good, so a failure here is a warning and the uninstall still
    // counts as done.
    if (auto removed = fs::remove_snapshot(**staged, env.ops); !removed) {
      logger("velmor_lib::commands::library::deployments")
          ->warn(msg::kUninstallBackupLeft, removed.error().text);
    }
  }
  return {};
}

Result<void> uninstall_deployment_journaled(DeployEnv& env, std::string_view library_skill_id,
                                            std::string_view deployment_id) {
  db::LibraryOperation operation{
      .operation_type = std::string(db::operation_types::kLibraryUninstall),
      .library_skill_id = std::string(library_skill_id),
      .target_path = std::string(deployment_id)};
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The uninstall runs as an argument, so it has ended, well or badly, before the journal row is
  // finished with its result. A process killed in between leaves that row unfinished.
  return db::finish_library_operation(env.connection, *journal,
                                      uninstall_deployment(env, library_skill_id, deployment_id),
                                      db::operation_phases::kDatabaseCommitted);
}

}  // namespace velmor::deploy
