// The picture of one icon template: from the system asset cache when it holds it, else downloaded
// from the download host, checked against the built-in digest and cached for the next time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/db.h"
#include "platform/file_ops.h"
#include "platform/http_transport.h"

namespace velmor::library {

// Where templates are downloaded from, and how long a download may take.
struct DownloadHost {
  platform::HttpTransport* http = nullptr;  // nullptr: no client can be built
  std::string_view base;                    // an origin without a path
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  std::chrono::milliseconds total_timeout = std::chrono::seconds(60);
};

// The PNG bytes of the template `key` (exact key, letter case matters).
//
// Locks: takes `database`'s lock for the cache lookup (with the read of a cached file) and again
// for recording a download, never while it waits for the network.
//
// Fails with "未知图标模板: {}", "读取缓存图标失败: {}", "构建 HTTP 客户端失败: {}",
// "下载系统资产失败: {}" (no response), "下载系统资产失败: HTTP {}" (status and reason phrase),
// "读取系统资产响应失败: {}", "下载的系统资产哈希不符：期望 {}，实际 {}" (nothing is cached) or the
// poisoned-lock text (also when it comes after a download: the bytes are then not returned).
// A download that cannot be cached, or whose row cannot be written, still returns its bytes.
Result<std::vector<std::uint8_t>> skill_icon_template_bytes(
    db::DatabaseState& database, const DownloadHost& host, const std::filesystem::path& cache_dir,
    std::string_view key, platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
