// Replacing a small file in one step, so that a reader sees the old or the new content, never a
// partial one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

namespace velmor {

// Writes `bytes` to a new hidden sibling "." + name + ".tmp-" + UUID created with O_EXCL and
// `mode`, flushes it to disk, renames it over `target` and flushes the folder. On failure the
// sibling is removed, `target` is unchanged, and the errno of the first failing step is returned.
std::expected<void, int> replace_file(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes, mode_t mode);

}  // namespace velmor
