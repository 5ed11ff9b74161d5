// Half-made copies a killed move left in the library. A folder that moves into the library across
// file systems is copied first into a hidden ".velmor-copy-<uuid>" sibling of its new place, in
// the library root or a space folder; a kill during that copy leaves the sibling behind, while
// the folder itself still stands at its old place.
#pragma once

#include <cstddef>
#include <filesystem>

#include "fs/deferred_removals.h"
#include "platform/file_ops.h"

namespace velmor::library {

// Notes in `later` every ".velmor-copy-<uuid>" entry directly in `root` (resolved, as commands
// resolve it) and in each real folder of its `.spaces`, except one whose
// ".velmor-copy-backup-<uuid>" stands beside it (a deployment copy's rewrite, settled by the
// deployment targets' recovery). A space folder that is a link is not looked into. Returns how
// many entries were noted. Start-up only: no command runs.
size_t note_library_copy_leftovers(const std::filesystem::path& root, fs::DeferredRemovals& later,
                                   platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
