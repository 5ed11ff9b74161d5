// The program's JSON string escaping.
#include "records/json_quote.h"

#include <gtest/gtest.h>

namespace velmor::records {
namespace {

TEST(JsonQuoteTest, EscapesLikeTheWriter) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"", R"("")"},
      {"a/b", R"("a/b")"},
      {"\"\\\b\t\n\f\r", R"("\"\\\b\t\n\f\r")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {"中文", "\"中文\""},
      {"bad\xff"
       "end",
       "\"bad\xEF\xBF\xBD"
       "end\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_string(c.text), c.want);
  }
}

}  // namespace
}  // namespace velmor::records
