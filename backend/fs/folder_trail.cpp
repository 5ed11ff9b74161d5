// FolderTrail.
#include "fs/folder_trail.h"

#include <cerrno>

#include "base/path_compare.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

// Walking made_ backwards takes children before parents, since a folder that still holds another
// cannot be removed. The FileOps behind ops_ must still be alive here.
FolderTrail::~FolderTrail() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) (void)ops_->remove_dir(*it);
}

platform::OsResult<void> FolderTrail::make_dirs(const stdfs::path& folder) {
  std::vector<stdfs::path> missing;  // deepest first
  stdfs::path at = folder;
  while (!at.empty()) {
    const auto found = ops_->stat(at);
    if (found) {
      if (found->type != platform::EntryType::Directory) return std::unexpected(ENOTDIR);
      break;
    }
    if (found.error() != ENOENT) return std::unexpected(found.error());
    missing.push_back(at);
    const auto parent = path_parent(at);
    if (!parent || path_equal_components(*parent, at)) break;
    at = *parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (auto made = ops_->make_dir(*it); !made) return made;
    // Only a folder this call really made is recorded. One that someone else makes in between
    // fails make_dir with EEXIST, so the destructor does not remove it.
    made_.push_back(*it);
  }
  return {};
}

}  // namespace velmor::fs
