// Emptying the library's staging folder at start-up, where a crash may have left half-written
// skills under UUID names.
#pragma once

#include <cstddef>
#include <filesystem>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::library {

// Removes every entry of `.velmor-staging` beside `root` (as passed): a real folder with
// everything below it, a file as the entry itself. Links are never followed nor removed: a link
// in the folder, or in place of the folder, is logged and left. Returns how many entries were
// removed; 0 when there is no staging folder or it is not a real folder.
// The first failure ends the pass, with entries already removed staying removed:
// "无法扫描暂存目录 {}: {}", the bare OS text of a failed listing read, "无法读取暂存目录 {}: {}"
// or "无法清理暂存目录 {}: {}" (the entry). The staging folder itself stays.
Result<size_t> clean_staging_leftovers(const std::filesystem::path& root,
                                       platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
