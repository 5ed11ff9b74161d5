// expire_download_snapshots.
#include "library/snapshot_expiry.h"

#include <filesystem>

#include "base/io_error.h"
#include "db/download_snapshot_rows.h"

namespace velmor::library {
namespace {

// Removes the snapshot folder when the path names a directory, directly or through a link. Only
// the decision follows a link; the removal never does.
Result<void> remove_snapshot_folder(const std::filesystem::path& path, platform::FileOps& ops) {
  auto target = ops.stat(path);
  if (!target || target->type != platform::EntryType::Directory) return {};
  if (auto removed = ops.remove_tree(path); !removed && removed.error() != ENOENT) {
    return fail(io_error_text(removed.error()));
  }
  return {};
}

}  // namespace

Result<void> expire_download_snapshots(db::Connection& connection, std::string_view skill_path,
                                       std::size_t keep, platform::FileOps& ops) {
  auto surplus = db::surplus_download_snapshots(connection, skill_path, keep);
  if (!surplus) return fail(surplus.error());
  for (const db::SurplusSnapshot& snapshot : *surplus) {
    if (auto removed = remove_snapshot_folder(snapshot.snapshot_path, ops); !removed) {
      return removed;
    }
    if (auto marked = db::mark_download_snapshot_expired(connection, snapshot.id); !marked) {
      return marked;
    }
  }
  return {};
}

}  // namespace velmor::library
