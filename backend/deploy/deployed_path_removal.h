// Clearing a deployment target according to what inspect_link found there.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "deploy/link_inspect.h"
#include "platform/file_ops.h"

namespace velmor::deploy {

// Absent: nothing to do. A link of either kind is unlinked, never its target; failures:
// "无法读取链接 {}: {}", "无法移除目录链接 {}: {}" (a link to a folder) or "无法移除链接 {}: {}".
// A real folder is removed with everything below it, links inside unlinked, not followed;
// failure "无法移除目录 {}: {}" (part of the tree may be gone). A real file is never removed:
// "拒绝移除真实文件 {}".
Result<void> remove_deployed_path(const std::filesystem::path& path, PathKind kind,
                                  platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::deploy
