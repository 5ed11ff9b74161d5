// Writing a file the page exported (an invitation QR code) where the user chose to save it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "platform/file_ops.h"
#include "platform/save_choices.h"

namespace velmor::desktop {

// Replaces the file at `path` with `bytes`, or creates it; missing parent folders are not
// created. A link at `path` is followed to the file it finally names, and that file is replaced
// (the link stays). The bytes go to a hidden sibling first, are flushed to disk and are renamed
// over the file, so a failure at any step leaves the old file as it was and no sibling behind.
// A replaced file keeps its permission bits; a new one gets 0666 less the umask. Fails with
// "写入文件失败：{}" and the OS text.
Result<void> write_exported_file(std::string_view path, std::span<const std::uint8_t> bytes,
                                 platform::FileOps& ops = platform::system_file_ops());

// The body of save_exported_file: `path` must be a choice of the save dialog that `choices`
// holds (a host without a save dialog passes none); the choice is used up, and the file is
// written as write_exported_file does. Any other path fails with
// "refused to write {path}: only a file chosen in the save dialog can be written, once per
// choice", and nothing is touched.
Result<void> save_chosen_file(platform::SaveChoices* choices, std::string_view path,
                              std::span<const std::uint8_t> bytes,
                              platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::desktop
