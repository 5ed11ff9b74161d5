// lstat-based recursive removal.
#include "sync/remove_path.h"

namespace velmor::sync {
namespace {

namespace fs = std::filesystem;
using platform::EntryType;
using platform::OsResult;

// Removes `path`; with `keep_going` a failure below a folder does not stop the removal of its
// other entries. Returns the first failure.
OsResult<void> remove_entry(const fs::path& path, platform::FileOps& ops, bool keep_going) {
  const auto st = ops.lstat(path);
  if (!st) return std::unexpected(st.error());
  if (st->type != EntryType::Directory) return ops.unlink(path);
  const auto names = ops.list_dir(path);
  if (!names) return std::unexpected(names.error().error);
  OsResult<void> first_failure;
  for (const std::string& name : *names) {
    auto removed = remove_entry(path / name, ops, keep_going);
    if (removed) continue;
    if (!keep_going) return removed;
    if (first_failure) first_failure = removed;
  }
  auto gone = ops.remove_dir(path);
  return first_failure ? gone : first_failure;
}

}  // namespace

OsResult<void> remove_path(const fs::path& path, platform::FileOps& ops) {
  return remove_entry(path, ops, false);
}

void remove_path_best_effort(const fs::path& path, platform::FileOps& ops) {
  (void)remove_entry(path, ops, true);
}

}  // namespace velmor::sync
