// The refresh token's format rule.
#include "secure_session/token_format.h"

#include <gtest/gtest.h>

#include <string>

#include "support/repeated_text.h"

namespace velmor::secure_session {
namespace {

// Runs check_refresh_token over a table of tokens and compares whether each is accepted. The limit
// counts bytes, not characters, so the three-byte rows fall on either side of 4096 without hitting
// it.
const auto repeat = testing::repeated_text;

// The no-break space literal is split because a hex escape would otherwise take the following "b"
// as another digit. The NUL row passes its length, 3, so that the text does not end at the NUL.
TEST(TokenFormatTest, AcceptsOneTo4096BytesWithoutControls) {
  const struct {
    const char* name;
    std::string token;
    bool valid;
  } cases[] = {
      {"one byte", "a", true},
      {"4096 bytes", std::string(4096, 'a'), true},
      {"4097 bytes", std::string(4097, 'a'), false},
      {"1365 three-byte characters (4095 bytes)", repeat("令", 1365), true},
      {"1366 three-byte characters (4098 bytes)", repeat("令", 1366), false},
      {"blank", "a b", true},
      {"no-break space",
       "a\xC2\xA0"
       "b",
       true},
      {"U+00A1", "\xC2\xA1", true},
      {"emoji", "\xF0\x9F\x94\x91", true},
      {"empty", "", false},
      {"tab", "a\tb", false},
      {"trailing line feed", "abc\n", false},
      {"carriage return", "abc\r", false},
      {"NUL", std::string("a\0b", 3), false},
      {"DEL", "a\x7F", false},
      {"U+0085", "a\xC2\x85", false},
      {"U+009F", "a\xC2\x9F", false},
      {"ill-formed UTF-8", "a\xFF", false},
      {"surrogate encoded", "\xED\xA0\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = check_refresh_token(c.token);
    EXPECT_EQ(checked.has_value(), c.valid);
    // Length, control and encoding failures share one text, so a caller cannot tell them apart.
    if (!checked) {
      EXPECT_EQ(checked.error().text, "refresh token 格式无效");
    }
  }
}

}  // namespace
}  // namespace velmor::secure_session
