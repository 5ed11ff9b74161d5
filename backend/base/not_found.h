// Which errno values mean "nothing is there": the path or a folder on the way is missing, or a
// component on the way is not a folder.
#pragma once

#include <cerrno>

namespace velmor {

inline bool is_not_found_errno(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace velmor
