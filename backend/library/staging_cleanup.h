// Emptying the library's staging folder at start-up, where a crash may have left half-written
// skills under UUID names.
#pragma once

#include <cstddef>
#include <filesystem>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::library {

// Removes every entry of `.velmor-staging` beside `root` (as passed): a real folder with
// everything below it, anything else (files, links of either kind) as the entry itself; links
// are never followed. Returns how many entries were removed; 0 when there is no staging folder.
// The first failure ends the pass, with entries already removed staying removed:
// "无法扫描暂存目录 {}: {}", the bare OS text of a failed listing read, "无法读取暂存目录 {}: {}"
// or "无法清理暂存目录 {}: {}" (the entry). The staging folder itself stays.
Result<size_t> clean_staging_leftovers(const std::filesystem::path& root,
                                       platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
