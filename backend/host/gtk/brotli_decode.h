// Decoding of the brotli-compressed web assets built into the program.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace velmor::host::gtk {

// The decompressed bytes of one complete brotli stream. Fails with "corrupt brotli stream" when
// the bytes are not one (truncated, damaged, or followed by other bytes).
[[nodiscard]] Result<std::string> brotli_decompress(std::span<const std::uint8_t> packed);

}  // namespace velmor::host::gtk
