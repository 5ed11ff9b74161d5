// Download snapshots: the content a cloud update replaced, kept in a snapshot folder beside the
// library root. The cloud update records one row per update and then expires all but the newest
// few of the skill's active snapshots (library/snapshot_expiry.h removes their folders).
//
// Every function borrows the caller's connection (DB lock held) and open no transaction.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"

namespace velmor::db {

struct DownloadSnapshotRecord {
  // The new UUID text that also names the snapshot folder.
  std::string id;
  // The skill's library folder, as text.
  std::string skill_path;
  // The snapshot folder, as text.
  std::string snapshot_path;
  // The owner's attribution before the update.
  std::string previous_cloud_skill_id;
  std::string previous_version_id;
  std::string previous_content_hash;
  // The cloud version now installed.
  std::string installed_version_id;
  std::string installed_content_hash;
};

// Inserts the snapshot as an active row; status, created_at (the engine's current time) and
// resolved_at (NULL) come from the column defaults. Fails with the engine's error.
Result<void> insert_download_snapshot(Connection& connection,
                                      const DownloadSnapshotRecord& snapshot);

// An active snapshot beyond the newest ones of its skill.
struct SurplusSnapshot {
  std::string id;
  std::string snapshot_path;
};

// The active snapshots of `skill_path` beyond the `keep` newest (newest by created_at, equal
// times by insertion order, so the later row counts as newer), newest surplus row first. Other
// skills' rows and rows of other states are never listed. Fails with the engine's error.
Result<std::vector<SurplusSnapshot>> surplus_download_snapshots(Connection& connection,
                                                                std::string_view skill_path,
                                                                std::size_t keep);

// Whether a snapshot row (of any state) names `snapshot_path`. Fails with the engine's error.
Result<bool> download_snapshot_recorded(Connection& connection, std::string_view snapshot_path);

// Marks one snapshot "expired" with resolved_at set to the engine's current time.
Result<void> mark_download_snapshot_expired(Connection& connection, std::string_view id);

}  // namespace velmor::db
