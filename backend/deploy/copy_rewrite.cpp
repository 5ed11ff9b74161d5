// rewrite_copy_deployment.
#include "deploy/copy_rewrite.h"

#include <optional>
#include <string>

#include "base/path_compare.h"
#include "base/uuid.h"
#include "db/deployment_rows.h"
#include "fs/folder_replace.h"
#include "fs/messages.h"
#include "fs/staged_copy_names.h"
#include "library_store/pending_work.h"

namespace velmor::deploy {

// Runs three steps whose order matters: record the pending work, replace the folder, write the
// row. The record carries the content hash that the row write stores at the end, which ties the
// two together.
Result<void> rewrite_copy_deployment(db::Connection& connection,
                                     const std::filesystem::path& library_root,
                                     const CopyRewrite& rewrite, platform::FileOps& ops) {
  const auto parent = path_parent(rewrite.target);
  if (!parent) return fail(std::string(fs::msg::kTargetNoParent));
  // The same uuid names the backup in the record and is handed to the replace; with two different
  // ones the record would point to a folder that does not exist.
  const std::string uuid = uuid_text();
  library_store::PendingWork work;
  work.operation = std::string(rewrite.operation);
  work.kind = library_store::PendingKind::Replace;
  work.library_skill_id = std::string(rewrite.library_skill_id);
  work.deployment_id = std::string(rewrite.deployment_id);
  work.mark = library_store::CommitMark::DeploymentHash;
  work.mark_value = rewrite.manifest.content_hash;
  work.from = rewrite.target;
  work.to = *parent / fs::staged_backup_name(uuid);
  // Dropped once the row is written.
  auto pending = library_store::record_pending_work(library_root, work, ops);
  if (!pending) return fail(pending.error());
  if (auto written =
          fs::replace_dir_staged(rewrite.target, *parent, *parent, rewrite.manifest.files,
                                 rewrite.contents, ops, rewrite.reuse, uuid);
      !written) {
    return fail(written.error());
  }
  // The row write is evaluated before the local `pending` is destroyed, so the record still stands
  // while the database is being changed.
  return db::set_deployment_health(connection, rewrite.deployment_id, records::DeploymentHealth::Ok,
                                   rewrite.manifest.content_hash, std::nullopt);
}

}  // namespace velmor::deploy
