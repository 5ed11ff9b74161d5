// The folder watcher on inotify: one reading thread that waits on the inotify descriptor and on
// an eventfd that wakes it for stopping.
#pragma once

#include <memory>

#include "platform/folder_watcher.h"
#include "platform/posix/inotify_watch_table.h"

namespace velmor::platform {

// create_folder_watcher with the given inotify calls (tests pass their own).
OsResult<std::unique_ptr<FolderWatcher>> create_inotify_folder_watcher(FolderChangeHandler handler,
                                                                       InotifyCalls calls);

}  // namespace velmor::platform
