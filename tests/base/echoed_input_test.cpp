// Quoting what a caller sent: short texts whole, long ones cut at a character boundary.
#include "base/echoed_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/repeated_text.h"

namespace velmor {
namespace {

using testing::repeated_text;

// The limit counts characters, not bytes: 1000 times "界" is 3000 bytes and stays whole. In the
// straddling row, 999 "a" and two emoji make 1001 characters, so the first emoji is kept with all
// four bytes and the second gives way to "…". The mark comes on top of the thousand, and
// ill-formed bytes are copied unchanged.
TEST(EchoedInputTest, CutsAfterAThousandCharacters) {
  struct Case {
    const char* label;
    std::string text;
    std::string want;
  } const cases[] = {
      {"empty", "", ""},
      {"exactly the limit", repeated_text("a", 1000), repeated_text("a", 1000)},
      {"one over", repeated_text("a", 1001), repeated_text("a", 1000) + "…"},
      {"three-byte characters at the limit", repeated_text("界", 1000), repeated_text("界", 1000)},
      {"three-byte characters over it", repeated_text("界", 1001), repeated_text("界", 1000) + "…"},
      {"a four-byte character straddling the limit", repeated_text("a", 999) + "😀😀",
       repeated_text("a", 999) + "😀…"},
      {"an ill-formed byte counts once", repeated_text("\xFF", 1001),
       repeated_text("\xFF", 1000) + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(echoed_input(c.text), c.want);
  }
}

}  // namespace
}  // namespace velmor
