// The record reader's general rules on small records shaped like the program's own: defaults that
// may end the array form, optional values that must still stand in it, nested records, and the
// differences between argument values and stored texts.
#include "records/record_read.h"

#include <gtest/gtest.h>

#include "records/arg_test_support.h"
#include "records/enums.h"
#include "records/stored_json.h"

namespace velmor::records {
namespace {

using testing::OutcomeCase;

struct Listing {
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> tags;
  static constexpr std::string_view kJsonName = "Listing";
  static constexpr auto json_fields() {
    return std::tuple{field("name", &Listing::name), field("tags", &Listing::tags)};
  }
};

// Like a claim confirmation: a defaulted array, then a required optional, then a default.
struct Decision {
  std::string id;
  std::vector<std::string> versions;
  std::optional<Listing> listing;
  ClaimAction action = ClaimAction::Defer;
  static constexpr std::string_view kJsonName = "Decision";
  static constexpr auto json_fields() {
    return std::tuple{field("id", &Decision::id), defaulted("versions", &Decision::versions),
                      field("listing", &Decision::listing), defaulted("action", &Decision::action)};
  }
};

std::string decision(std::string value) {
  const std::string got = testing::required_outcome<Decision>("cmd", "{\"v\":" + value + "}", "v");
  const std::string prefix = testing::invalid_args("cmd", "v", "");
  return got.starts_with(prefix) ? got.substr(prefix.size()) : got;
}

TEST(RecordReadTest, DefaultsEndTheArrayFormOnlyWhereAllowed) {
  const OutcomeCase cases[] = {
      {"all four", R"(["d",["v1"],null,"associate"])",
       R"(ok {"id":"d","versions":["v1"],"listing":null,"action":"associate"})"},
      {"action left out", R"(["d",[],{"name":"n"}])",
       R"(ok {"id":"d","versions":[],"listing":{"name":"n","tags":null},"action":"defer"})"},
      // versions may be left out, but listing after it may not: the count names listing.
      {"versions and listing left out", R"(["d"])",
       "invalid length 2, expected struct Decision with 4 elements"},
      {"listing left out", R"(["d",[]])",
       "invalid length 2, expected struct Decision with 4 elements"},
      {"nothing", "[]", "invalid length 0, expected struct Decision with 4 elements"},
      {"one too many", R"(["d",[],null,"defer",1])",
       "invalid length 5, expected fewer elements in array"},
      {"object with defaults", R"({"id":"d"})",
       R"(ok {"id":"d","versions":[],"listing":null,"action":"defer"})"},
      {"default given as null", R"({"id":"d","action":null})",
       "invalid type: null, expected string or map"},
      {"versions null", R"({"id":"d","versions":null})", "invalid type: null, expected a sequence"},
      {"nested failure", R"({"id":"d","listing":{"tags":[1]}})",
       "invalid type: integer `1`, expected a string"},
      {"nested array form", R"({"id":"d","listing":["n",[]]})",
       R"(ok {"id":"d","versions":[],"listing":{"name":"n","tags":[]},"action":"defer"})"},
      {"nested array short", R"({"id":"d","listing":[null]})",
       "invalid length 1, expected struct Listing with 2 elements"},
      {"empty listing object", R"({"id":"d","listing":{}})",
       R"(ok {"id":"d","versions":[],"listing":{"name":null,"tags":null},"action":"defer"})"},
      {"required missing", R"({"action":"associate"})", "missing field `id`"},
      {"not a record", "1.5", "invalid type: floating point `1.5`, expected struct Decision"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decision(c.payload), c.want);
  }
}

TEST(RecordReadTest, StoredTextsRefuseRepeatedFieldsAndKeepDocumentOrder) {
  const auto stored = [](std::string_view text) {
    const auto value = parse_stored_json<Decision>(text);
    return value ? "ok " + to_json(*value) : value.error().text;
  };
  // A repeated unknown key is no field of the record and passes.
  EXPECT_EQ(stored(R"({"x":1,"id":"d","x":2})"),
            R"(ok {"id":"d","versions":[],"listing":null,"action":"defer"})");
  EXPECT_EQ(stored(R"({"id":"a","id":"b"})"), "duplicate field `id` at line 1 column 14");
  // The same object as an argument keeps the last value.
  EXPECT_EQ(decision(R"({"id":"a","id":"b"})"),
            R"(ok {"id":"b","versions":[],"listing":null,"action":"defer"})");
  EXPECT_EQ(stored("{\n\"id\": \"d\",\n\"action\": \"Defer\"}"),
            "unknown variant `Defer`, expected `associate` or `defer` at line 3 column 17");
  EXPECT_EQ(stored(R"({"id":"d","action":{"associate":null}})"),
            R"(ok {"id":"d","versions":[],"listing":null,"action":"associate"})");
  // In document order the listing's failure comes first; as an argument, action sorts first.
  const std::string both_bad = R"({"listing":{"name":1},"action":"x","id":"d"})";
  EXPECT_EQ(stored(both_bad), "invalid type: integer `1`, expected a string at line 1 column 20");
  EXPECT_EQ(decision(both_bad), "unknown variant `x`, expected `associate` or `defer`");
}

}  // namespace
}  // namespace velmor::records
