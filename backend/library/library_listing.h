// The library list: every library skill with its display data, its deployments, the signed-in
// account's link and the states derived from it, and its folder's times. With a status refresh
// the listing first clears out skills whose folders vanished, re-reads every library folder and
// re-checks every deployment, writing what it finds back (see library_prune.h, row_refresh.h and
// deployment_health.h).
//
// Locking: the listing takes the database lock itself, and a refresh does not hold it while it
// reads and hashes folders. It reads the rows (and prunes) under the lock, lets go, examines every
// folder, then takes the lock again and writes, in one transaction, only for skills whose rows
// are still what was examined: same folder and recorded content, same deployments with the same
// targets, modes and deployed hashes. A skill that another command changed in between (or that
// appeared meanwhile) is examined again under the lock. Writing stays under the lock: rewriting
// a copy that is behind, and deleting the row of a deleted project copy, each after checking
// once more that this is still so.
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
