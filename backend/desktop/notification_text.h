// Cleaning the texts of a critical-failure notification: a text that mentions a secret is
// replaced whole, any other loses its control characters, is cut to its limit and trimmed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmor::desktop {

inline constexpr size_t kTitleLimit = 60;
inline constexpr size_t kMessageLimit = 180;

// "操作失败，详细信息已脱敏" when the ASCII-lower-cased text contains "token", "password",
// "secret", "api_key", "apikey" or "cookie" anywhere; otherwise sanitize_notification_text(text,
// limit) with Unicode White_Space trimmed from both ends. Limits count characters, not bytes.
std::string redact_failure_text(std::string_view text, size_t limit);

// The first `limit` characters of `text` that are not control characters (U+0000-U+001F,
// U+007F-U+009F).
std::string sanitize_notification_text(std::string_view text, size_t limit);

}  // namespace velmor::desktop
