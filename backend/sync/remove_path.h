// Removing whatever stands at a path without ever following a link: a link is unlinked, never
// entered, so removing a tree that holds a link to a folder elsewhere leaves that folder whole.
// Removal may cross into folders mounted below the path.
#pragma once

#include <filesystem>

#include "platform/file_ops.h"

namespace velmor::sync {

// Removes a real folder with everything below it, and anything else (a file, a link of either
// kind) as the entry itself. Stops at the first failure and returns its errno, leaving what was
// not removed yet; a missing path fails with ENOENT.
platform::OsResult<void> remove_path(const std::filesystem::path& path,
                                     platform::FileOps& ops = platform::system_file_ops());

// The same, but nothing at the path and every failure are ignored; after a failure it goes on
// with the rest, so as much as possible is removed.
void remove_path_best_effort(const std::filesystem::path& path,
                             platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::sync
