// Names a skill can be copied with. Copies read and write files by their names as texts, so a
// name that is not valid UTF-8 or holds a line break could be moved into the library but never
// copied out again.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/file_ops.h"

namespace velmor::library {

// The first path, `folder` itself or any entry below it (links are not followed), that is not
// valid UTF-8 or holds a "\n"; none when every name is fine. A folder that cannot be listed is
// passed over: reading the skill's manifest reports it.
std::optional<std::filesystem::path> first_uncopyable_name(const std::filesystem::path& folder,
                                                           platform::FileOps& ops);

}  // namespace velmor::library
