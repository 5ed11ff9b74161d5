// The system asset cache: downloaded system assets (the icon templates) kept as files named by
// their digest in the cache folder `system-assets`, with one database row per asset saying where
// its file is. Cached files never change and can be fetched again at any time, so a row that has
// lost its file is simply a miss.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"

namespace velmor::library {

// The cached file of (`asset_type`, `asset_key`) when its row names `expected_sha256` and a
// regular file at its path; the content is not hashed again. No row, a database error, another
// digest, or anything else at the path (nothing, a folder, a link, even one to a file) is a miss.
// Never fails. Requires: DB lock held.
std::optional<std::filesystem::path> lookup_system_asset(
    db::Connection& connection, std::string_view asset_type, std::string_view asset_key,
    std::string_view expected_sha256, platform::FileOps& ops = platform::system_file_ops());

// Writes `bytes` as `file_name` in `cache_dir` (created with its parents when missing) through a
// temporary sibling ".{name}.{n}.tmp" (n counts the writes of this process) renamed over the
// target, so several writers of the same asset never see each other's partial files. Returns the
// final path, or "创建缓存目录失败: {}", "写入缓存文件失败: {}" or "提交缓存文件失败: {}" with the
// system's text; a failed write leaves no temporary file behind. Needs no lock.
Result<std::filesystem::path> write_system_asset_file(
    const std::filesystem::path& cache_dir, std::string_view file_name,
    std::span<const std::uint8_t> bytes, platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
