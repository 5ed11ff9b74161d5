// Replacing a small private file in one step, so a reader sees the old or the new content, never
// a partial one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.h"

namespace velmor::secure_session {

// Writes `bytes` to a new hidden sibling "." + name + ".tmp-" + UUID (mode 0600), flushes it to
// disk, renames it over `target` and flushes the folder. On any failure the sibling is removed,
// `target` is unchanged, and the first failure's OS text (or "failed to write whole buffer") is
// returned.
Result<void> write_file_atomically(const std::filesystem::path& target,
                                   std::span<const std::uint8_t> bytes);

}  // namespace velmor::secure_session
