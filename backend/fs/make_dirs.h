// Creating a folder with all missing parents through FileOps, so that a test can fail any one of
// the folder creations.
#pragma once

#include <filesystem>

#include "platform/file_ops.h"

namespace velmor::fs {

// Creates `folder` and every missing folder above it. An existing folder (or a link to one) is
// fine; anything else in the way fails with its errno (EEXIST for a file). The empty path is
// the working folder and needs nothing. Folders created before a failure stay.
platform::OsResult<void> make_dirs(const std::filesystem::path& folder,
                                   platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::fs
