// The system clipboard: text and pictures. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"

namespace velmor::host::gtk {

Result<void> clipboard_write_text(std::string_view text);

// `image` is an encoded picture in any format GdkPixbuf reads (PNG, JPEG, WebP, ...).
// Fails with "the picture could not be read: {cause}".
Result<void> clipboard_write_image(std::span<const std::uint8_t> image);

}  // namespace velmor::host::gtk
