// Staging entries aside, moving them back, and deleting them.
#include "fs/staged_delete.h"

#include <fmt/format.h>

#include <cerrno>

#include "base/io_error.h"
#include "base/log.h"
#include "base/not_found.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

Result<std::optional<stdfs::path>> stage_for_delete(const stdfs::path& path,
                                                    const stdfs::path& backup_dir,
                                                    std::string_view prefix,
                                                    platform::FileOps& ops) {
  const auto st = ops.lstat(path);
  if (!st) {
    if (is_not_found_errno(st.error())) return std::optional<stdfs::path>();
    return fail(fmt::format(msg::kStageUnreadable, path_text(path), io_error_text(st.error())));
  }
  const auto name = path_file_name(path);
  if (!name) return fail(fmt::format(msg::kStageNoName, path_text(path)));
  // The entry's own folder exists: it was just found in it.
  const auto parent = path_parent(path);
  if (!parent || !path_equal_components(*parent, backup_dir)) {
    if (auto made = make_dirs(backup_dir, ops); !made) {
      return fail(
          fmt::format(msg::kBackupDirFailed, path_text(backup_dir), io_error_text(made.error())));
    }
  }
  const stdfs::path staged =
      backup_dir / fmt::format("{}{}-{}", prefix, uuid_text(), path_text(*name));
  // The UUID makes the name unique; refusing to replace still guards against a collision.
  if (auto moved = ops.rename_noreplace(path, staged); !moved) {
    return fail(
        fmt::format(msg::kStageRenameFailed, path_text(path), io_error_text(moved.error())));
  }
  return std::optional<stdfs::path>(staged);
}

Result<std::optional<stdfs::path>> stage_for_delete_in_parent(const stdfs::path& path,
                                                              std::string_view prefix,
                                                              platform::FileOps& ops) {
  const auto parent = path_parent(path);
  if (!parent) return fail(fmt::format(msg::kStageNoParent, path_text(path)));
  return stage_for_delete(path, *parent, prefix, ops);
}

platform::OsResult<void> restore_staged_entry(const StagedEntry& entry, platform::FileOps& ops) {
  if (auto st = ops.lstat(entry.staged); !st) return std::unexpected(st.error());
  return ops.rename_noreplace(entry.staged, entry.home);
}

void restore_staged_paths(std::span<const StagedEntry> entries, platform::FileOps& ops) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    auto restored = restore_staged_entry(*it, ops);
    if (!restored && restored.error() != ENOENT) {
      logger("velmor_lib::sync")
          ->warn("could not move {} back to {}: {}", path_text(it->staged), path_text(it->home),
                 io_error_text(restored.error()));
    }
  }
}

Result<void> remove_snapshot(const stdfs::path& path, platform::FileOps& ops) {
  const auto st = ops.lstat(path);
  if (!st) {
    return fail(fmt::format(msg::kSnapshotUnreadable, path_text(path), io_error_text(st.error())));
  }
  if (const auto removed = ops.remove_tree(path); !removed) {
    return fail(
        fmt::format(msg::kSnapshotRemoveFailed, path_text(path), io_error_text(removed.error())));
  }
  return {};
}

}  // namespace velmor::fs
