/*
 * Checks how the arguments of a host command are read out of its JSON text: a string, a byte array
 * and the options of a file dialog. Each reader returns either the value or an error whose full
 * wording is pinned, naming the command and, once the JSON is an object, the argument at fault.
 * Unless a case is about failure, the value must come back fully decoded.
 */
#include "host/gtk/host_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor::host::gtk {
namespace {

constexpr std::string_view kOp = "plugin:clipboard-manager|write_image";

TEST(HostArgumentsTest, ReadsTextArguments) {
  // The escaped quotes are decoded, the accented letter is kept, and the unrelated key "other"
  // does no harm.
  auto text = text_argument(R"({"text":"héllo \"x\"","other":1})", "text", "op");
  ASSERT_TRUE(text) << text.error().text;
  EXPECT_EQ(*text, "héllo \"x\"");

  struct Case {
    const char* name;
    std::string json;
    std::string error;
  };
  // A null value counts as a missing key, not as a wrong type. When the JSON is not an object at
  // all, the message leaves out the argument's name.
  const Case failures[] = {
      {"missing", "{}", "invalid args `text` for command `op`: missing required key text"},
      {"null", R"({"text":null})",
       "invalid args `text` for command `op`: missing required key text"},
      {"number", R"({"text":5})", "invalid args `text` for command `op`: expected a string"},
      {"not an object", "[1]", "invalid args for command `op`: expected a JSON object"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    auto result = text_argument(c.json, "text", "op");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, c.error);
  }
}

TEST(HostArgumentsTest, ReadsByteArraysAndNamesTheFirstBadElement) {
  struct Case {
    const char* name;
    std::string json;
    std::vector<std::uint8_t> bytes;
  };
  // An empty array is a valid value and gives no bytes. A repeated key replaces the earlier array
  // instead of adding to it, so [1] then [2,3] gives 2 and 3.
  const Case good[] = {
      {"plain", R"({"image":[0,1,255]})", {0, 1, 255}},
      {"blanks", "{\"image\": [ 7 ,\n 8\t] }", {7, 8}},
      {"empty", R"({"image":[]})", {}},
      {"last duplicate wins", R"({"image":[1],"image":[2,3]})", {2, 3}},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.name);
    auto bytes = byte_array_argument(c.json, "image", kOp);
    ASSERT_TRUE(bytes) << bytes.error().text;
    EXPECT_EQ(*bytes, c.bytes);
  }
  struct Failure {
    const char* name;
    std::string json;
    std::string cause;
  };
  // The message quotes the offending element as JSON spells it, so the text "1" keeps its quotes.
  // In [1,256] the 1 is a valid byte and 256 is the one named.
  const Failure bad[] = {
      {"out of range", R"({"image":[1,256]})", "invalid element 256, expected u8"},
      {"negative", R"({"image":[-1]})", "invalid element -1, expected u8"},
      {"fraction", R"({"image":[1.5]})", "invalid element 1.5, expected u8"},
      {"text element", R"({"image":["1"]})", "invalid element \"1\", expected u8"},
      {"not an array", R"({"image":"abc"})", "expected a sequence"},
      {"missing", R"({})", "missing required key image"},
  };
  for (const Failure& c : bad) {
    SCOPED_TRACE(c.name);
    auto bytes = byte_array_argument(c.json, "image", kOp);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(
        bytes.error().text,
        "invalid args `image` for command `plugin:clipboard-manager|write_image`: " + c.cause);
  }
}

TEST(HostArgumentsTest, ReadsDialogOptions) {
  auto options = dialog_options_argument(
      R"({"options":{"title":"Pick","defaultPath":"/tmp/a.png","directory":true,"multiple":false,)"
      R"("filters":[{"name":"Pictures","extensions":["png","jpg"]}]}})",
      "plugin:dialog|save");
  ASSERT_TRUE(options) << options.error().text;
  EXPECT_EQ(options->title, "Pick");
  EXPECT_EQ(options->default_path, "/tmp/a.png");
  EXPECT_TRUE(options->directory);
  EXPECT_FALSE(options->multiple);
  ASSERT_EQ(options->filters.size(), 1u);
  EXPECT_EQ(options->filters[0].name, "Pictures");
  EXPECT_EQ(options->filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));

  // Leaving out "options" altogether is allowed and gives the defaults, unlike a missing text or
  // image.
  auto defaults = dialog_options_argument("{}", "plugin:dialog|open");
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->directory);
  EXPECT_TRUE(defaults->filters.empty());

  // A wrong type inside the options is reported against `options` as a whole, without naming the
  // field "directory".
  auto bad = dialog_options_argument(R"({"options":{"directory":"yes"}})", "plugin:dialog|open");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text,
            "invalid args `options` for command `plugin:dialog|open`: expected a boolean");
}

}  // namespace
}  // namespace velmor::host::gtk
