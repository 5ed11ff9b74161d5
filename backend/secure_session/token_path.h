// Where the refresh token lives: `refresh-token` in the application data folder.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "platform/path_resolver.h"

namespace velmor::secure_session {

// Resolves the application data folder, creates it with its parents, and returns the token
// file's path. Fails with "无法解析应用数据目录: {}" or "无法创建应用数据目录: {}".
Result<std::filesystem::path> refresh_token_path(const platform::PathResolver& paths);

}  // namespace velmor::secure_session
