// The update cache: `app-updates` in the per-user cache folder, one folder per downloaded
// version named by the version text, holding the verified package `package.bin`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path_resolver.h"

namespace velmor::app_update {

// The update cache folder (not created here); fails with "更新缓存目录不可用: {}".
Result<std::filesystem::path> app_update_cache_dir(const platform::PathResolver& paths);

// Whether `version` can name a folder of the cache: one plain path segment of ASCII letters,
// digits and ".", "_", "+", "-", other than "." and "..".
bool is_version_segment(std::string_view version);

// Creates the version folder and writes `package` to its `package.bin`, creating or truncating
// it. Fails with "更新缓存目录创建失败: {}" or "更新缓存写入失败: {}". Returns the file's path.
// Requires: `version` passed is_version_segment.
Result<std::filesystem::path> store_update_package(const std::filesystem::path& cache_dir,
                                                   std::string_view version,
                                                   std::span<const std::uint8_t> package);

// The stored package of `version`; nullopt when it is missing, not a regular file, unreadable or
// empty. Requires: `version` passed is_version_segment.
std::optional<std::vector<std::uint8_t>> read_update_package(const std::filesystem::path& cache_dir,
                                                             std::string_view version);

// Removes every folder of the cache other than `version_dir` (compared component by component).
// Files and links directly in the cache stay; every failure is ignored.
void clear_update_cache_dir(const std::filesystem::path& version_dir);

// Removes the whole cache folder; a missing one counts as removed. Fails with
// "更新缓存目录不可用: {}" or "更新缓存清理失败: {}".
Result<void> remove_app_update_cache(const platform::PathResolver& paths);

}  // namespace velmor::app_update
