// Which folders the scan watcher observes: the agents' skill folders and the library root with
// everything below them, and in each project folder the folder itself, its dot folders, the
// skills found in it and the folders between those skills and the project folder.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/folder_watcher.h"
#include "records/scan_records.h"

namespace velmor::watcher {

struct WatchTarget {
  std::filesystem::path path;
  platform::WatchMode mode = platform::WatchMode::Recursive;
  bool operator==(const WatchTarget&) const = default;
};

// The targets in order: every skill folder of `instances` (in their order) and the library root,
// recursive; then for each source that resolves to a folder: the folder (canonical,
// non-recursive); its entries whose names begin with "." (not ".git" or ".pnpm-store") that are
// folders, recursive, except links that lead out of the project folder (the scan never walks
// those either); each skill the project scan finds, recursive, with the folders between it and
// the project folder, non-recursive. Sources that do not resolve to a folder are skipped.
//
// Then only targets that are folders and resolve are kept, each folder once: the first
// occurrence (by canonical path) keeps its listed path and its mode. Reads the disk (the project
// scan included), changes nothing, never fails.
std::vector<WatchTarget> collect_watch_targets(
    std::span<const records::AgentInstance> instances,
    const std::optional<std::filesystem::path>& library_root, std::span<const std::string> sources,
    const std::optional<std::filesystem::path>& home,
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::watcher
