// The longest text the system takes as a path. A longer text cannot name anything, so a text
// from outside (a command argument) is refused as the system would refuse it, with ENAMETOOLONG,
// before it is made into a path: std::filesystem::path splits its text into components at once,
// which for a text of millions of separators costs gigabytes.
#pragma once

#include <climits>
#include <string_view>

namespace velmor {

// True when `text` with its terminating NUL does not fit PATH_MAX bytes.
inline bool exceeds_path_limit(std::string_view text) { return text.size() >= PATH_MAX; }

}  // namespace velmor
