// Writing a file the page exported (an invitation QR code) where the user chose to save it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"

namespace velmor::desktop {

// Creates or truncates `path` and writes all of `bytes`. Missing parent folders are not created.
// Fails with "写入文件失败：{}" and the OS text; a file created or truncated before a failed write
// stays so.
Result<void> write_exported_file(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace velmor::desktop
