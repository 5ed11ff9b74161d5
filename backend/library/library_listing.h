// The library list: every library skill with its display data, its deployments, the signed-in
// account's link and the states derived from it, and its folder's times. With a status refresh
// the listing first clears out skills whose folders vanished, re-reads every library folder and
// re-checks every deployment, writing what it finds back (see library_prune.h, row_refresh.h and
// deployment_health.h).
//
// Locking: the listing takes the database lock itself, and a refresh does not hold it while it
// reads and hashes folders. Under the lock it prunes and reads the rows; without it, it examines
// every library folder and deployment target (manifests, front matter, link targets, times);
// under the lock again, in one transaction, it reads the rows once more and writes back only for
// skills whose rows are still what was examined: same folder and recorded content, same
// deployments with the same targets, modes and deployed hashes. A skill that another command
// changed in between, or that appeared meanwhile, is examined again under the lock. Under the
// lock too: rewriting a copy that is behind (its target's manifest checked once more through the
// manifest cache, the library's files read) and deleting the row of a deleted project copy (its
// absence checked once more), and the removal of a vanished skill, which hashes its copies to
// tell a modified one from an untouched one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/db.h"
#include "platform/file_ops.h"
#include "records/library_records.h"
#include "watcher/watcher_suppression.h"

namespace velmor::library {

struct ListingEnv {
  db::DatabaseState& database;
  std::filesystem::path library_root;
  watcher::WatcherSuppression& suppression;
  platform::FileOps& ops = platform::system_file_ops();
};

// One entry per library skill (after pruning), ordered by the rows' created_at. `owner_user_id`
// picks the link shown as `attribution` (none without it). Without `refresh` nothing is written.
// Fails with "poisoned lock: another task failed inside", a database error, or the refused
// rel path of a skill ("非法 rel_path: {}"), which fails every listing; with a refresh, whatever
// was written before the failure stays.
Result<std::vector<records::LibrarySkillListItem>> list_library_entries(
    ListingEnv& env, const std::optional<std::string>& owner_user_id, bool refresh);

}  // namespace velmor::library
