// Observing folders for changes: the system's file-system notifications behind one small
// interface, so that the scan watcher can be tested and a host without notifications can refuse.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/file_ops.h"

namespace velmor::platform {

// Recursive: the folder and every folder below it, including folders created or moved in later;
// links inside are never entered. NonRecursive: the folder's own entries only.
enum class WatchMode { Recursive, NonRecursive };

// One change: the path that changed, or none when the system lost track of changes (its queue
// overflowed), so that anything may have changed.
struct FolderChange {
  std::vector<std::filesystem::path> paths;
};

// Called on the watcher's own thread, one call per change, in the order the system reports them.
// Failures of the system's notification channel arrive as their errno.
using FolderChangeHandler = std::function<void(OsResult<FolderChange>)>;

class FolderWatcher {
 public:
  // Stops observing; once the destructor has returned the handler is never called again.
  virtual ~FolderWatcher() = default;

  // Starts observing `folder` in `mode`. A link at `folder` itself is followed (it names the
  // folder to observe); links below it are not. Fails with the errno of observing the folder
  // itself; folders below it that cannot be observed are passed over.
  virtual OsResult<void> watch(const std::filesystem::path& folder, WatchMode mode) = 0;
};

// The system's watcher with its own thread, or the errno with which it could not be created.
OsResult<std::unique_ptr<FolderWatcher>> create_folder_watcher(FolderChangeHandler handler);

}  // namespace velmor::platform
