// make_dirs: try the folder, and on ENOENT its parent first, and so on up; the folders still to
// make are kept on a list rather than the call stack, however many are missing.
#include "fs/make_dirs.h"

#include <cerrno>
#include <vector>

#include "base/path_compare.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

platform::OsResult<void> make_dirs(const stdfs::path& folder, platform::FileOps& ops) {
  if (folder.empty()) return {};
  std::vector<stdfs::path> pending{folder};  // the deepest first, its missing parents after it
  while (!pending.empty()) {
    const stdfs::path& current = pending.back();
    auto made = ops.make_dir(current);
    if (made) {
      pending.pop_back();
      continue;
    }
    if (made.error() == EEXIST) {
      // Something is there already (perhaps made by another thread in between); only a folder
      // (possibly behind a link) will do.
      const auto existing = ops.stat(current);
      if (!existing) return std::unexpected(existing.error());
      if (existing->type != platform::EntryType::Directory) return std::unexpected(EEXIST);
      pending.pop_back();
      continue;
    }
    if (made.error() != ENOENT) return made;
    auto parent = path_parent(current);
    if (!parent || parent->empty() || path_equal_components(*parent, current)) return made;
    pending.push_back(std::move(*parent));
  }
  return {};
}

}  // namespace velmor::fs
