// Download snapshot rows.
#include "db/download_snapshot_rows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "db/mapped_rows.h"

namespace velmor::db {
namespace {

// Positions 0 and 1 follow the SELECT in surplus_download_snapshots; change both together.
Result<SurplusSnapshot> read_surplus(const Row& row) {
  SurplusSnapshot snapshot;
  RowFields fields(row);
  fields.text(0, snapshot.id).text(1, snapshot.snapshot_path);
  if (!fields.ok()) return fail(fields.error());
  return snapshot;
}

}  // namespace

// Paths are stored exactly as given, so later lookups by skill_path or snapshot_path need the same
// spelling.
Result<void> insert_download_snapshot(Connection& connection,
                                      const DownloadSnapshotRecord& snapshot) {
  auto inserted = connection.execute(
      "INSERT INTO local_download_snapshots (id, skill_path, snapshot_path, "
      "previous_cloud_skill_id, previous_version_id, previous_content_hash, installed_version_id, "
      "installed_content_hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
      snapshot.id, snapshot.skill_path, snapshot.snapshot_path, snapshot.previous_cloud_skill_id,
      snapshot.previous_version_id, snapshot.previous_content_hash, snapshot.installed_version_id,
      snapshot.installed_content_hash);
  if (!inserted) return fail(inserted.error());
  return {};
}

// `keep` becomes the OFFSET over the newest-first order, and LIMIT -1 sets no upper bound. With
// five active rows, keep 2 skips the two newest and returns three; keep 0 returns all five.
Result<std::vector<SurplusSnapshot>> surplus_download_snapshots(Connection& connection,
                                                                std::string_view skill_path,
                                                                std::size_t keep) {
  // Without the cap a huge `keep` would turn negative in the cast, and SQLite treats a negative
  // OFFSET as 0, so every active snapshot would be listed as surplus.
  const auto offset = static_cast<std::int64_t>(
      std::min<std::size_t>(keep, std::numeric_limits<std::int64_t>::max()));
  // Times have a resolution of one second, so snapshots taken within one second tie on
  // created_at; rowid then ranks the later insert as the newer one.
  return connection.query_all(
      "SELECT id, snapshot_path FROM local_download_snapshots "
      "WHERE skill_path = ?1 AND status = 'active' ORDER BY created_at DESC, rowid DESC "
      "LIMIT -1 OFFSET ?2",
      read_surplus, skill_path, offset);
}

Result<bool> download_snapshot_recorded(Connection& connection, std::string_view snapshot_path) {
  // The mapper ignores the row; its value only fills the optional.
  auto found = connection.query_optional(
      "SELECT 1 FROM local_download_snapshots WHERE snapshot_path = ?1 LIMIT 1",
      [](const Row&) -> Result<bool> { return true; }, snapshot_path);
  if (!found) return fail(found.error());
  // Tests whether a row was found, not the bool inside.
  return found->has_value();
}

// The row itself stays, so download_snapshot_recorded still finds its path. An unknown id succeeds
// without a change, and marking a row again moves its resolved_at.
Result<void> mark_download_snapshot_expired(Connection& connection, std::string_view id) {
  auto marked = connection.execute(
      "UPDATE local_download_snapshots SET status = 'expired', resolved_at = datetime('now') "
      "WHERE id = ?1",
      id);
  if (!marked) return fail(marked.error());
  return {};
}

}  // namespace velmor::db
