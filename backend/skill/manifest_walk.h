// The walk behind a manifest: every regular file below a skill folder, depth first, with the
// metadata that decides whether its content must be read again. Links are followed only while
// they stay inside the folder; a folder reached twice is walked once. The walk keeps its own
// stack, so folders of any depth cost neither call stack nor more than a few descriptors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/file_identity.h"
#include "base/folder_descent.h"
#include "base/result.h"

namespace velmor::skill {

// Nanoseconds since 1970-01-01 UTC; absent for a modified time before 1970.
using ModifiedTime = std::optional<unsigned __int128>;

struct WalkedFile {
  ModifiedTime modified;
  std::string resolved_path;  // the file itself, or a link's target
  std::string relative_path;  // components joined with "/", lossy UTF-8
  uint64_t size = 0;
  bool executable = false;  // the owner-execute bit of the resolved file
  FileIdentity identity;    // of the resolved file, as the walk found it
};

struct FolderIdHash {
  size_t operator()(const FolderId& id) const {
    return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
  }
};

// Folders already walked, by identity: however a folder is reached (its path, a link to it), it
// is the same entry here, and the set stays small however deep the folders lie.
using VisitedFolders = std::unordered_set<FolderId, FolderIdHash>;

// Walks `folder` below the resolved `root`, appending to `out` and `visited`. Entries named like
// OS metadata files are skipped first (folders too); entries that leave `root`, whose metadata
// cannot be read, or that are neither folders nor regular files (FIFOs, sockets, devices) are
// left out silently. Fails with "无法解析目录 {}: {}", "无法扫描目录 {}: {}", the bare OS text
// of a failed listing read, or "无法解析路径 {}: {}" for an entry that cannot be resolved (a
// broken link).
Result<void> walk_skill_folder(const std::filesystem::path& root,
                               const std::filesystem::path& folder, VisitedFolders& visited,
                               std::vector<WalkedFile>& out);

}  // namespace velmor::skill
