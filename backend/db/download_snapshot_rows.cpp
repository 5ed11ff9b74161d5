// Download snapshot rows.
#include "db/download_snapshot_rows.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "base/io_error.h"
#include "base/remove_tree.h"
#include "db/mapped_rows.h"

namespace velmor::db {
namespace {

struct SurplusSnapshot {
  std::string id;
  std::string snapshot_path;
};

Result<SurplusSnapshot> read_surplus(const Row& row) {
  SurplusSnapshot snapshot;
  RowFields fields(row);
  fields.text(0, snapshot.id).text(1, snapshot.snapshot_path);
  if (!fields.ok()) return fail(fields.error());
  return snapshot;
}

// True when `path` names a directory, directly or through a link. Only the decision follows a
// link; the removal never does.
bool names_directory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::status(path, error));
}

Result<void> remove_snapshot_folder(const std::string& snapshot_path) {
  const std::filesystem::path path(snapshot_path);
  if (!names_directory(path)) return {};
  if (std::error_code error = remove_tree(path)) return fail(io_error_text(error));
  return {};
}

}  // namespace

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

Result<void> expire_download_snapshots(Connection& connection, std::string_view skill_path,
                                       std::size_t keep) {
  const auto offset = static_cast<std::int64_t>(
      std::min<std::size_t>(keep, std::numeric_limits<std::int64_t>::max()));
  // Times have a resolution of one second, so snapshots taken within one second tie on
  // created_at; rowid then ranks the later insert as the newer one.
  auto surplus = connection.query_all(
      "SELECT id, snapshot_path FROM local_download_snapshots "
      "WHERE skill_path = ?1 AND status = 'active' ORDER BY created_at DESC, rowid DESC "
      "LIMIT -1 OFFSET ?2",
      read_surplus, skill_path, offset);
  if (!surplus) return fail(surplus.error());
  for (const SurplusSnapshot& snapshot : *surplus) {
    if (auto removed = remove_snapshot_folder(snapshot.snapshot_path); !removed) return removed;
    auto marked = connection.execute(
        "UPDATE local_download_snapshots SET status = 'expired', resolved_at = datetime('now') "
        "WHERE id = ?1",
        snapshot.id);
    if (!marked) return fail(marked.error());
  }
  return {};
}

}  // namespace velmor::db
