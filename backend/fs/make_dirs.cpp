// make_dirs: try the folder, and on ENOENT make its parent first.
#include "fs/make_dirs.h"

#include <cerrno>

#include "base/path_compare.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

platform::OsResult<void> make_dirs(const stdfs::path& folder, platform::FileOps& ops) {
  if (folder.empty()) return {};
  auto made = ops.make_dir(folder);
  if (made) return {};
  if (made.error() == EEXIST) {
    // Something is there already; only a folder (possibly behind a link) will do.
    const auto existing = ops.stat(folder);
    if (!existing) return std::unexpected(existing.error());
    if (existing->type != platform::EntryType::Directory) return std::unexpected(EEXIST);
    return {};
  }
  if (made.error() != ENOENT) return made;
  const auto parent = path_parent(folder);
  if (!parent || parent->empty() || path_equal_components(*parent, folder)) return made;
  if (auto up = make_dirs(*parent, ops); !up) return up;
  made = ops.make_dir(folder);
  // Another thread may have made it in between.
  if (!made && made.error() == EEXIST) return make_dirs(folder, ops);
  return made;
}

}  // namespace velmor::fs
