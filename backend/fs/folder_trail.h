// Making the missing folders on the way to a place and taking them away again when the work that
// needed them fails, so a failed operation leaves no empty folders behind.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/file_ops.h"

namespace velmor::fs {

// Remembers the folders it made. Unless kept, dropping it removes them again, deepest first, and
// only while they are empty (whatever was put there meanwhile stays, with its folders).
class FolderTrail {
 public:
  explicit FolderTrail(platform::FileOps& ops = platform::system_file_ops()) : ops_(&ops) {}
  ~FolderTrail();
  FolderTrail(const FolderTrail&) = delete;
  FolderTrail& operator=(const FolderTrail&) = delete;

  // Makes `folder` and every missing folder above it. An existing folder (or a link to one) ends
  // the walk up; anything else in the way fails with ENOTDIR, other failures with their errno.
  // Folders made before a failure are remembered like the others.
  platform::OsResult<void> make_dirs(const std::filesystem::path& folder);
  // The folders stay.
  void keep() { made_.clear(); }

 private:
  platform::FileOps* ops_;
  std::vector<std::filesystem::path> made_;  // in the order made, topmost first
};

}  // namespace velmor::fs
