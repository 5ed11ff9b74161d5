// The refresh token's format rule.
#pragma once

#include <string_view>

#include "base/result.h"

namespace velmor::secure_session {

inline constexpr size_t kMaxTokenBytes = 4096;

// A token is 1 to 4096 bytes of UTF-8 without control characters (U+0000-U+001F,
// U+007F-U+009F); it is taken exactly as given, so a trailing line break makes it invalid.
// Fails with "refresh token 格式无效".
Result<void> check_refresh_token(std::string_view token);

}  // namespace velmor::secure_session
