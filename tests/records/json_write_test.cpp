// The JSON writer: escapes, compact and indented layouts, absent values, byte arrays.
#include "records/json_write.h"

#include <gtest/gtest.h>

#include "records/json_quote.h"
#include "records/record_write.h"

namespace velmor::records {
namespace {

// The number of replacement characters depends on where a sequence goes wrong. A valid start that
// is cut short, such as E4 B8, counts as one part, but ED cannot be followed by A0, so ED A0 80
// gives three. The x after a cut sequence is kept. The NUL case passes its length because a plain
// literal would stop at the first byte.
TEST(JsonWriteTest, EscapesTextsInTheProgramsStyle) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"", R"("")"},
      {"a/b", R"("a/b")"},
      {"\"\\\b\t\n\f\r", R"("\"\\\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"中文 ✓ 😀", "\"中文 ✓ 😀\""},
      {"bad\xff"
       "end",
       "\"bad\xEF\xBF\xBD"
       "end\""},
      // Each ill-formed part becomes one replacement character.
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"cut \xE4\xB8", "\"cut \xEF\xBF\xBD\""},
      {"\xF0\x9F\x98"
       "x",
       "\"\xEF\xBF\xBD"
       "x\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_string(c.text), c.want);
    // A bare text given to to_json must be quoted exactly as json_string does it.
    EXPECT_EQ(to_json(c.text), c.want);
  }
}

struct Inner {
  std::optional<std::string> note;
  std::vector<uint64_t> numbers;
  static constexpr auto json_fields() {
    return std::tuple{field("note", &Inner::note), field("numbers", &Inner::numbers)};
  }
};

struct Outer {
  int64_t count = 0;
  bool flag = false;
  std::optional<Inner> inner;
  std::vector<Inner> items;
  Inner base;
  // The flattened base has no key of its own: its note and numbers are written straight into the
  // outer object, after items.
  static constexpr auto json_fields() {
    return std::tuple{field("count", &Outer::count), field("flag", &Outer::flag),
                      field("inner", &Outer::inner), field("items", &Outer::items),
                      flattened(&Outer::base)};
  }
};

// An empty optional is written as null and an empty list as [], so the set of keys stays the same
// whatever is filled in.
TEST(JsonWriteTest, WritesEveryKeyCompactly) {
  EXPECT_EQ(to_json(Outer{}),
            R"({"count":0,"flag":false,"inner":null,"items":[],"note":null,"numbers":[]})");
  // Inner appears here as an optional, as list items and flattened, with different values so that
  // a mix-up would show.
  const Outer full{-7, true, Inner{"n", {1, 2}}, {Inner{}, Inner{"x", {}}}, Inner{"b", {3}}};
  EXPECT_EQ(to_json(full), R"({"count":-7,"flag":true,"inner":{"note":"n","numbers":[1,2]},)"
                           R"("items":[{"note":null,"numbers":[]},{"note":"x","numbers":[]}],)"
                           R"("note":"b","numbers":[3]})");
  EXPECT_EQ(to_json(std::optional<Outer>()), "null");
}

// An empty list stays on one line as [], while a filled one puts each element on its own line. The
// flattened note and numbers sit at the same depth as count.
TEST(JsonWriteTest, IndentsByTwoBlanksPerLevel) {
  const Outer full{1, false, std::nullopt, {Inner{"x", {4}}}, Inner{}};
  EXPECT_EQ(to_indented_json(full),
            "{\n"
            "  \"count\": 1,\n"
            "  \"flag\": false,\n"
            "  \"inner\": null,\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"note\": \"x\",\n"
            "      \"numbers\": [\n"
            "        4\n"
            "      ]\n"
            "    }\n"
            "  ],\n"
            "  \"note\": null,\n"
            "  \"numbers\": []\n"
            "}");
  EXPECT_EQ(to_indented_json(std::map<std::string, int64_t>{}), "{}");
}

// All 256 values are tried, so numbers of one, two and three digits are covered. The expected text
// is built with std::to_string, independently of the writer.
TEST(JsonWriteTest, WritesByteArraysFromTheDigitTable) {
  std::vector<uint8_t> all(256);
  std::string want = "[";
  for (int i = 0; i < 256; ++i) {
    all[i] = static_cast<uint8_t>(i);
    // The last value, 255, closes the array instead of adding a comma.
    want += std::to_string(i) + (i < 255 ? "," : "]");
  }
  EXPECT_EQ(to_json(all), want);
  EXPECT_EQ(to_json(std::vector<uint8_t>{}), "[]");
  EXPECT_EQ(to_json(std::vector<uint8_t>{200}), "[200]");
  // Inside a record the array is one member among others.
  Inner around{"a", {}};
  std::string text;
  // The writer appends to text. No comma is written by hand between the three values below, so the
  // separators must come from JsonOut and write_json, also after a byte array and after an empty
  // one.
  JsonOut out(text);
  out.begin_array();
  write_json(out, std::vector<uint8_t>{1, 22});
  write_json(out, std::vector<uint8_t>{});
  write_json(out, around);
  out.end_array();
  EXPECT_EQ(text, R"([[1,22],[],{"note":"a","numbers":[]}])");
  EXPECT_EQ(to_indented_json(std::vector<uint8_t>{7, 8}), "[\n  7,\n  8\n]");
}

}  // namespace
}  // namespace velmor::records
