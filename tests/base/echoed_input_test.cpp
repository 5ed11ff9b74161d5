// Quoting what a caller sent: short texts whole, long ones cut at a character boundary.
#include "base/echoed_input.h"

#include <gtest/gtest.h>

#include <string>

namespace velmor {
namespace {

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(EchoedInputTest, CutsAfterAThousandCharacters) {
  struct Case {
    const char* label;
    std::string text;
    std::string want;
  } const cases[] = {
      {"empty", "", ""},
      {"exactly the limit", repeated("a", 1000), repeated("a", 1000)},
      {"one over", repeated("a", 1001), repeated("a", 1000) + "…"},
      {"three-byte characters at the limit", repeated("界", 1000), repeated("界", 1000)},
      {"three-byte characters over it", repeated("界", 1001), repeated("界", 1000) + "…"},
      {"a four-byte character straddling the limit", repeated("a", 999) + "😀😀",
       repeated("a", 999) + "😀…"},
      {"an ill-formed byte counts once", repeated("\xFF", 1001), repeated("\xFF", 1000) + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(echoed_input(c.text), c.want);
  }
}

}  // namespace
}  // namespace velmor
