// Structural JSON scanning: what is accepted, what is refused, and the member spans.
#include "records/json_scan.h"

#include <gtest/gtest.h>

namespace velmor::records {
namespace {

// The whole text must be one value. Blanks around it are fine, but "1 2" fails on what follows the
// first number. The NUL case passes its length, 6, because a plain literal would end at the zero
// byte and test an unterminated string instead.
TEST(JsonScanTest, AcceptsAndRefusesValues) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"0", true},
      {"-1.5e+3", true},
      {R"("a\u00e9\n")", true},
      {" [1, {\"a\": null}] ", true},
      {"true", true},
      {"{}", true},
      {"[]", true},
      {"", false},
      {"01", false},
      {"1.", false},
      {"-", false},
      {"tru", false},
      {"[1,]", false},
      {"{\"a\" 1}", false},
      {"{\"a\":1,}", false},
      {"\"unterminated", false},
      {"\"tab\there\"", false},
      {R"("\x")", false},
      {R"("\u12g4")", false},
      {"1 2", false},
      {"{'a':1}", false},
      {std::string("\"nul\0\"", 6), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scan_json_value(c.text).has_value(), c.valid);
  }
}

TEST(JsonScanTest, RefusesNestingBeyondTheLimitWithoutCrashing) {
  // Unlimited recursion on this many brackets could exhaust the stack, so the scan has to give up
  // at its depth limit and return a failure.
  const std::string deep(100000, '[');
  EXPECT_FALSE(scan_json_value(deep).has_value());
  // Exactly kMaxJsonDepth nested arrays still pass, so the limit itself is allowed.
  std::string ok(kMaxJsonDepth, '[');
  ok += std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(scan_json_value(ok).has_value());
}

TEST(JsonScanTest, SplitsObjectMembersKeepingRawValues) {
  // Keys come back unescaped but values stay as written, without the blanks around them. The brace
  // inside the text "}" must not close the object, and a repeated key is kept as a second member
  // in its original place.
  auto members = split_json_object(R"( {"a\"b": [1, 2], "c":{"d":"}"} ,"a\"b":"x"} )");
  ASSERT_TRUE(members.has_value());
  ASSERT_EQ(members->size(), 3u);
  EXPECT_EQ((*members)[0].key, "a\"b");
  EXPECT_EQ((*members)[0].value, "[1, 2]");
  EXPECT_EQ((*members)[1].value, R"({"d":"}"})");
  EXPECT_EQ((*members)[2].value, R"("x")");
  EXPECT_FALSE(split_json_object("[1]").has_value());
  EXPECT_FALSE(split_json_object("{} x").has_value());
}

TEST(JsonScanTest, UnescapesKeys) {
  struct Case {
    std::string quoted;
    std::string want;
  } cases[] = {
      {R"("plain")", "plain"},         {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9")", "\xC3\xA9"},     {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d")", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(unescape_json_string(c.quoted), c.want);
  }
}

}  // namespace
}  // namespace velmor::records

namespace velmor::records {
namespace {

// The scanner refuses ill-formed bytes that json_string would replace, so the two differ on
// purpose in these expectations.
TEST(JsonScanTest, RefusesIllFormedUtf8InsideTexts) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"\"中文\"", true},      {"\"\xF0\x9F\x98\x80\"", true}, {"\"\xFF\"", false},
      {"\"\xE4\xB8\"", false}, {"\"\xED\xA0\x80\"", false},  // an encoded surrogate
      {"\"\xC0\xAF\"", false},                               // an overlong form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scan_json_value(c.text).has_value(), c.valid);
  }
}

TEST(JsonScanTest, ReportsWhereAPrefixStops) {
  // A prefix scan ends after the first value and tolerates the tail. The span leaves out the
  // leading blanks.
  auto span = scan_json_prefix("  [1, 2] tail");
  ASSERT_TRUE(span.has_value());
  EXPECT_EQ(*span, "[1, 2]");
  auto fault = scan_json_prefix("[1, x]");
  ASSERT_FALSE(fault.has_value());
  // Offsets count from zero at the start of the text, so in "[1, x]" the x is at 4.
  EXPECT_EQ(fault.error().at, 4u);
  // These brackets are never closed either, but the depth limit is reached before the end of the
  // text.
  EXPECT_EQ(scan_json_prefix(std::string(kMaxJsonDepth + 5, '[')).error().what,
            "recursion limit exceeded");
}

}  // namespace
}  // namespace velmor::records

namespace velmor::records {
namespace {

// Digits, blanks and commas in an array follow the same rules as elsewhere: [10] passes, [01] and
// [00] fail on the leading zero, and an array may mix integers with signs, fractions and
// exponents.
TEST(JsonScanTest, ArraysOfIntegersKeepTheNumberRules) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"[0,1,255]", true}, {"[ 7 , 8 ]", true}, {"[10]", true},  {"[-1,1.5,2e3]", true},
      {"[01]", false},     {"[1 2]", false},    {"[1,]", false}, {"[1x]", false},
      {"[1", false},       {"[00]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scan_json_value(c.text).has_value(), c.valid);
  }
}

}  // namespace
}  // namespace velmor::records
