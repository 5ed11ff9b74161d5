// The blocking bodies of the three refresh-token commands. The token never appears in logs or in
// error texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/path_resolver.h"
#include "platform/protector.h"

namespace velmor::secure_session {

// Protects `token` (already format-checked) with the per-user key and replaces the token file
// with it. Fails with the path texts or "本地会话凭据写入失败: {}"; without a reachable secret
// store nothing is written: there is no clear-text fallback.
Result<void> write_refresh_token_file(const platform::PathResolver& paths,
                                      platform::Protector* protector, std::string_view token);

// The stored token, or nullopt when there is no token file. A plain file of an earlier version is
// read as it is. Fails with the path texts, "本地会话凭据读取失败: {}" or "refresh token 格式无效"
// (the file stays).
Result<std::optional<std::string>> read_refresh_token_file(const platform::PathResolver& paths,
                                                           platform::Protector* protector);

// Removes the token file; a missing one counts as removed. Fails with the path texts or
// "本地会话凭据删除失败: {}".
Result<void> delete_refresh_token_file(const platform::PathResolver& paths);

}  // namespace velmor::secure_session
