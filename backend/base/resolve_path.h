// Resolving a path: its canonical absolute form with every link followed, as realpath(3) gives
// it. Containment tests compare resolved paths, so this is the one place that makes them.
#pragma once

#include <expected>
#include <filesystem>

namespace velmor {

// The resolved path, or the errno of the failure. A path holding a NUL byte fails with EINVAL
// rather than being cut short at it.
std::expected<std::filesystem::path, int> resolve_path(const std::filesystem::path& path);

// The stored target of the link at `path` (not followed further), or the errno of the failure
// (EINVAL when `path` is not a link).
std::expected<std::filesystem::path, int> read_link_target(const std::filesystem::path& path);

}  // namespace velmor
