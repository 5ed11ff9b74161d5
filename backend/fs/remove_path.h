// Removing whatever stands at a path when nothing depends on the outcome: clearing backups of
// finished work and leftovers of failed work. Links are never followed.
#pragma once

#include <filesystem>

#include "platform/file_ops.h"

namespace velmor::fs {

// Removes a real folder with everything below it and anything else (a file, a link of either
// kind) as the entry itself, as FileOps::remove_tree does. Nothing at the path and every failure
// are ignored.
void remove_path_best_effort(const std::filesystem::path& path,
                             platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::fs
