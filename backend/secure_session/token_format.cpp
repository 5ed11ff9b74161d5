// The format rule over the token's UTF-8 sequences.
#include "secure_session/token_format.h"

#include "base/utf8.h"
#include "secure_session/messages.h"

namespace velmor::secure_session {

Result<void> check_refresh_token(std::string_view token) {
  const auto invalid = [] { return fail(std::string(msg::kTokenInvalid)); };
  if (token.empty() || token.size() > kMaxTokenBytes) return invalid();
  for (size_t i = 0; i < token.size();) {
    const Utf8Step step = utf8_step(token, i);
    if (!step.valid) return invalid();
    const auto b0 = static_cast<unsigned char>(token[i]);
    const auto b1 = step.length > 1 ? static_cast<unsigned char>(token[i + 1]) : 0;
    // U+0000-U+001F and U+007F are one byte; U+0080-U+009F are C2 80 .. C2 9F.
    if (b0 <= 0x1F || b0 == 0x7F || (b0 == 0xC2 && b1 <= 0x9F)) return invalid();
    i += step.length;
  }
  return {};
}

}  // namespace velmor::secure_session
