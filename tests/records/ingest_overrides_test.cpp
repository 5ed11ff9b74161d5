// Reading the ingest's `overrides` argument.
#include "records/ingest_overrides.h"

#include <gtest/gtest.h>

#include "records/arg_test_support.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::OutcomeCase;

constexpr std::string_view kIngest = "ingest_skill_into_library";

// Object and array payloads end up in the same record. An object is matched by key, while an array
// is matched by position, with displayName first and tags sixth. The outcome is one string, "ok "
// and the record's JSON or the full error text, so a change in the wording of an error breaks a
// case too.
TEST(IngestOverridesTest, ReadsObjectAndArrayForms) {
  const auto cause = [](std::string_view text) { return invalid_args(kIngest, "overrides", text); };
  // An absent or null argument gives no record at all. That differs from an empty object, which
  // gives a record with null texts and an empty tag list.
  const std::string none = "ok null";
  const std::string all_none = R"(ok {"displayName":null,"displayDescription":null,)"
                               R"("displayVersion":null,"icon":null,"iconBlobRef":null,"tags":[]})";
  // An omitted tags member gives an empty list, but an explicit null is refused. The same holds by
  // position: five nulls pass because the sixth place is missing, six nulls fail on the sixth, and
  // four are already too short. The blanks in "  PDF  " must survive, and an unknown member is
  // skipped even when its value is nested.
  const OutcomeCase cases[] = {
      {"absent", R"({"paths":[]})", none},
      {"null", R"({"overrides":null})", none},
      {"empty object", R"({"overrides":{}})", all_none},
      {"name only", R"({"overrides":{"displayName":"  PDF  "}})",
       R"(ok {"displayName":"  PDF  ","displayDescription":null,"displayVersion":null,)"
       R"("icon":null,"iconBlobRef":null,"tags":[]})"},
      {"everything",
       R"({"overrides":{"tags":["b","a"],"icon":"i","iconBlobRef":"blob:1","displayVersion":"x.y",)"
       R"("displayDescription":"d","displayName":"n","unknown":{"a":[1]}}})",
       R"(ok {"displayName":"n","displayDescription":"d","displayVersion":"x.y","icon":"i",)"
       R"("iconBlobRef":"blob:1","tags":["b","a"]})"},
      {"tags null", R"({"overrides":{"tags":null}})",
       cause("invalid type: null, expected a sequence")},
      {"tag not a text", R"({"overrides":{"tags":["a",2]}})",
       cause("invalid type: integer `2`, expected a string")},
      {"version as number", R"({"overrides":{"displayVersion":1}})",
       cause("invalid type: integer `1`, expected a string")},
      // displayName sorts before tags, so its failure is the one reported.
      {"byte order decides", R"({"overrides":{"tags":[1],"displayName":2}})",
       cause("invalid type: integer `2`, expected a string")},
      {"array of six", R"({"overrides":["n",null,null,null,null,["t"]]})",
       R"(ok {"displayName":"n","displayDescription":null,"displayVersion":null,)"
       R"("icon":null,"iconBlobRef":null,"tags":["t"]})"},
      {"array of five", R"({"overrides":[null,null,null,null,null]})", all_none},
      {"array of four", R"({"overrides":[null,null,null,null]})",
       cause("invalid length 4, expected struct IngestOverrides with 6 elements")},
      {"array of seven", R"({"overrides":[null,null,null,null,null,[],null]})",
       cause("invalid length 7, expected fewer elements in array")},
      {"array with null tags", R"({"overrides":[null,null,null,null,null,null]})",
       cause("invalid type: null, expected a sequence")},
      {"not a record", R"({"overrides":"n"})",
       cause(R"(invalid type: string "n", expected struct IngestOverrides)")},
      {"boolean", R"({"overrides":true})",
       cause("invalid type: boolean `true`, expected struct IngestOverrides")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The argument name is passed again here because the refusals built by cause carry it as well.
    EXPECT_EQ(testing::optional_outcome<IngestOverrides>(kIngest, c.payload, "overrides"), c.want);
  }
}

}  // namespace
}  // namespace velmor::records
