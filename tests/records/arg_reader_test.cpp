// The argument reader: payload forms, required and optional arguments, scalars, containers and
// reading a command's whole argument list in its declared order.
#include "records/arg_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "records/arg_test_support.h"
#include "records/ingest_overrides.h"
#include "records/scan_records.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::missing_key;
using testing::optional_outcome;
using testing::OutcomeCase;
using testing::required_outcome;

constexpr std::string_view kOpen = "open_local_path";

// Wraps a cause in the full message for the path argument of this command, so the tables need to
// spell out only the cause.
std::string path_error(std::string_view cause) { return invalid_args(kOpen, "path", cause); }

TEST(ArgReaderTest, ReadsRequiredTexts) {
  // A successful outcome is "ok " followed by the value written as JSON, so a decoded line break
  // appears escaped again. Key names are case-sensitive: "Path" leaves "path" absent. An empty
  // payload counts as an object without keys and gives the missing key message, while a payload of
  // null is treated as one that cannot carry arguments at all.
  const OutcomeCase cases[] = {
      {"plain", R"({"path":"/home/a"})", R"(ok "/home/a")"},
      {"taken as sent", R"({"path":"  x  "})", R"(ok "  x  ")"},
      {"escapes decoded", R"({"path":"\u00e9\n\/"})", "ok \"é\\n/\""},
      {"last duplicate wins", R"({"path":"a","path":"b"})", R"(ok "b")"},
      {"earlier bad duplicate ignored", R"({"path":5,"path":"b"})", R"(ok "b")"},
      {"extra keys ignored", R"({"other":[1,{"x":null}],"path":"p"})", R"(ok "p")"},
      {"absent", R"({"Path":"p"})", missing_key(kOpen, "path")},
      {"empty payload", "", missing_key(kOpen, "path")},
      {"null payload", "null",
       path_error("command open_local_path expected a value for key path but the IPC call used a "
                  "bytes payload")},
      {"null", R"({"path":null})", path_error("invalid type: null, expected a string")},
      {"integer", R"({"path":5})", path_error("invalid type: integer `5`, expected a string")},
      {"negative", R"({"path":-5})", path_error("invalid type: integer `-5`, expected a string")},
      {"float", R"({"path":1.5})",
       path_error("invalid type: floating point `1.5`, expected a string")},
      {"boolean", R"({"path":true})",
       path_error("invalid type: boolean `true`, expected a string")},
      {"array", R"({"path":["a"]})", path_error("invalid type: sequence, expected a string")},
      {"object", R"({"path":{"a":1}})", path_error("invalid type: map, expected a string")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(required_outcome<std::string>(kOpen, c.payload, "path"), c.want);
  }
}

TEST(ArgReaderTest, OptionalArgumentsTreatAbsentAndNullAlike) {
  // Only absence and null become an empty optional. A value of the wrong type is still an error
  // and is not quietly dropped.
  const OutcomeCase cases[] = {
      {"absent", R"({})", "ok null"},
      {"null", R"({"displayName":null})", "ok null"},
      {"empty payload", "", "ok null"},
      {"value", R"({"displayName":"n"})", R"(ok "n")"},
      {"wrong type", R"({"displayName":false})",
       invalid_args("set_library_skill_display_metadata", "displayName",
                    "invalid type: boolean `false`, expected a string")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(optional_outcome<std::string>("set_library_skill_display_metadata", c.payload,
                                            "displayName"),
              c.want);
  }
}

TEST(ArgReaderTest, BytesPayloadFailsEveryArgument) {
  // The cause names the bytes payload even for the JSON texts tried below, so all of these forms
  // share a single expected message.
  const std::string cause =
      "command save_exported_file expected a value for key path but the IPC call used a bytes "
      "payload";
  const std::string want = invalid_args("save_exported_file", "path", cause);
  const auto raw = CommandArgs::bytes_payload("save_exported_file");
  EXPECT_EQ(read_arg<std::string>(raw, "path").error().text, want);
  // Being optional does not help here: the payload itself is unusable, which is different from an
  // argument that was left out.
  EXPECT_EQ(read_optional_arg<std::string>(raw, "path").error().text, want);
  // A payload that is JSON but no object cannot carry named arguments either.
  for (const char* payload : {"[1,2]", "\"text\"", "5", "{\"path\":"}) {
    // The last payload is a truncated object. It gets the same message as a complete non-object
    // and no parse error of its own.
    SCOPED_TRACE(payload);
    EXPECT_EQ(required_outcome<std::string>("save_exported_file", payload, "path"), want);
    EXPECT_EQ(optional_outcome<std::string>("save_exported_file", payload, "path"), want);
  }
}

TEST(ArgReaderTest, ReadsBooleansAndIntegersWithTheirRanges) {
  struct Case {
    std::string name;
    std::string value;
    // A plain function pointer, so that one table can mix readers for different target types.
    std::string (*read)(std::string payload);
    std::string want;  // "ok ..." or the reader's cause
  };
  // Builds a reader for the type T. The unary plus turns the inner lambda, which captures nothing,
  // into a function pointer, so all instances have the same type.
  const auto as = []<class T>() {
    return +[](std::string payload) { return required_outcome<T>("cmd", payload, "v"); };
  };
  // T appears in no parameter and cannot be deduced, so the call operator is named with its type.
  const auto boolean = as.template operator()<bool>();
  const auto u8 = as.template operator()<uint8_t>();
  const auto u64 = as.template operator()<uint64_t>();
  const auto i64 = as.template operator()<int64_t>();
  // Two kinds of failure are kept apart. An integer outside the range is an invalid value, as 256
  // or -1 for u8, while a fraction, text or null is an invalid type. The rows sit on the edges:
  // 255 passes and 256 fails. 9223372036854775808 is one above the i64 maximum but still fits 64
  // unsigned bits, so it is reported as an integer and not as floating point.
  const Case cases[] = {
      {"bool true", "true", boolean, "ok true"},
      {"bool false", "false", boolean, "ok false"},
      {"bool as text", R"("true")", boolean, R"(invalid type: string "true", expected a boolean)"},
      {"bool as number", "0", boolean, "invalid type: integer `0`, expected a boolean"},
      {"u8 low", "0", u8, "ok 0"},
      {"u8 high", "255", u8, "ok 255"},
      {"u8 above", "256", u8, "invalid value: integer `256`, expected u8"},
      {"u8 negative", "-1", u8, "invalid value: integer `-1`, expected u8"},
      {"u8 fraction", "1.5", u8, "invalid type: floating point `1.5`, expected u8"},
      {"u8 digits text", R"("7")", u8, R"(invalid type: string "7", expected u8)"},
      {"u8 null", "null", u8, "invalid type: null, expected u8"},
      {"u64 max", "18446744073709551615", u64, "ok 18446744073709551615"},
      {"u64 negative", "-1", u64, "invalid value: integer `-1`, expected u64"},
      {"i64 min", "-9223372036854775808", i64, "ok -9223372036854775808"},
      {"i64 max", "9223372036854775807", i64, "ok 9223372036854775807"},
      {"i64 above", "9223372036854775808", i64,
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"i64 fraction", "-2.5", i64, "invalid type: floating point `-2.5`, expected i64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = c.read("{\"v\":" + c.value + "}");
    // Rows that succeed are compared as they stand; other rows hold only the cause, which is
    // wrapped in the full message here.
    const std::string want = c.want.starts_with("ok ") ? c.want : invalid_args("cmd", "v", c.want);
    EXPECT_EQ(got, want);
  }
}

TEST(ArgReaderTest, NumbersBeyondIntegersReadAsFloatingPoint) {
  // How such floats are spelled is not fixed; only the kind of failure is.
  const std::string prefix = invalid_args("cmd", "v", "invalid type: floating point `");
  // The first value is 2^64, one above the u64 maximum, and -9223372036854775809 is one below the
  // i64 minimum. 12.0 and 1e2 are whole numbers, but their spelling makes them floats, and so does
  // the sign of -0. 1e400 is beyond the range of a double and must still fail as a float of the
  // wrong type.
  for (const char* value :
       {"18446744073709551616", "12.0", "1e2", "-0", "1E-2", "-9223372036854775809", "1e400"}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(required_outcome<uint64_t>("cmd", std::string("{\"v\":") + value + "}", "v")
                    .starts_with(prefix));
  }
}

TEST(ArgReaderTest, ReadsArraysAndMaps) {
  // An array stops at its first bad element: in the last row the 1 is reported and the true after
  // it is not. The message names the argument but not the position in the array.
  const OutcomeCase texts[] = {
      {"texts", R"({"v":["a","b"]})", R"(ok ["a","b"])"},
      {"empty", R"({"v":[]})", "ok []"},
      {"not an array", R"({"v":"a"})",
       invalid_args("cmd", "v", R"(invalid type: string "a", expected a sequence)")},
      {"null", R"({"v":null})",
       invalid_args("cmd", "v", "invalid type: null, expected a sequence")},
      {"bad element", R"({"v":["a",1,true]})",
       invalid_args("cmd", "v", "invalid type: integer `1`, expected a string")},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(required_outcome<std::vector<std::string>>("cmd", c.payload, "v"), c.want);
  }
  using FirstSeen = std::map<std::string, int64_t>;
  // The expected texts list keys in sorted order, because the values are read into a std::map,
  // whatever order the payload had.
  const OutcomeCase maps[] = {
      {"map", R"({"v":{"b":-2,"a":1}})", R"(ok {"a":1,"b":-2})"},
      {"empty", R"({"v":{}})", "ok {}"},
      {"repeated key keeps last", R"({"v":{"a":1,"a":2}})", R"(ok {"a":2})"},
      {"array", R"({"v":[]})", invalid_args("cmd", "v", "invalid type: sequence, expected a map")},
      // Keys are visited in byte order, so "a" is reported although it comes second.
      {"first bad key in byte order", R"({"v":{"b":"x","a":"y"}})",
       invalid_args("cmd", "v", R"(invalid type: string "y", expected i64)")},
  };
  for (const auto& c : maps) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(required_outcome<FirstSeen>("cmd", c.payload, "v"), c.want);
  }
}

TEST(ArgReaderTest, MessagesQuoteFoundTextsReadably) {
  const OutcomeCase cases[] = {
      {"quote and backslash", R"({"v":"a\"b\\c"})",
       R"(invalid type: string "a\"b\\c", expected u8)"},
      {"line break and tab", R"({"v":"a\nb\tc"})",
       R"(invalid type: string "a\nb\tc", expected u8)"},
      {"control", R"({"v":"\u0001"})", R"(invalid type: string "\u{1}", expected u8)"},
      {"chinese stays", R"({"v":"中文"})", "invalid type: string \"中文\", expected u8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows hold only the cause, since every one of them fails.
    EXPECT_EQ(required_outcome<uint8_t>("cmd", c.payload, "v"), invalid_args("cmd", "v", c.want));
  }
}

// A small argument list for the test, with one required member and three optional ones. Whether an
// argument may be absent follows from its member being a std::optional.
struct IngestArgs {
  std::vector<std::string> paths;
  std::optional<std::vector<std::string>> project_roots;
  std::optional<IngestOverrides> overrides;
  std::optional<std::string> workspace_id;

  // Pairs each JSON key with the member it fills. The order of this tuple is the order of reading,
  // and so decides which error is reported when several arguments are bad.
  static constexpr auto arg_fields() {
    return std::tuple{field("paths", &IngestArgs::paths),
                      field("projectRoots", &IngestArgs::project_roots),
                      field("overrides", &IngestArgs::overrides),
                      field("workspaceId", &IngestArgs::workspace_id)};
  }
};

TEST(ArgReaderTest, ReadsArgumentListInDeclaredOrder) {
  constexpr std::string_view kIngest = "ingest_skill_into_library";
  const auto read = [&](std::string payload) {
    return read_args<IngestArgs>(CommandArgs::from_json(std::string(kIngest), std::move(payload)));
  };
  // `overrides` sorts before `paths`, but `paths` is declared first and is reported.
  EXPECT_EQ(read(R"({"overrides":5})").error().text, missing_key(kIngest, "paths"));
  // Both workspaceId and overrides are bad, and overrides wins because it is declared earlier,
  // although it comes later in the payload. The fault lies in the nested tags, but the message
  // names the outer argument.
  EXPECT_EQ(read(R"({"paths":[],"workspaceId":1,"overrides":{"tags":null}})").error().text,
            invalid_args(kIngest, "overrides", "invalid type: null, expected a sequence"));
  // Covers both ways to leave out an optional argument: projectRoots is absent and workspaceId is
  // null.
  const auto ok = read(R"({"paths":["/a"],"overrides":{"displayName":"N"},"workspaceId":null})");
  ASSERT_TRUE(ok.has_value()) << ok.error().text;
  EXPECT_EQ(ok->paths, std::vector<std::string>{"/a"});
  EXPECT_FALSE(ok->project_roots.has_value());
  ASSERT_TRUE(ok->overrides.has_value());
  EXPECT_EQ(ok->overrides->display_name, "N");
  // Tags that are absent read as an empty list, unlike the null tags refused above.
  EXPECT_TRUE(ok->overrides->tags.empty());
  EXPECT_FALSE(ok->workspace_id.has_value());
}

TEST(ArgReaderTest, DeepOrHugeInputIsRefusedWithoutCrashing) {
  // Too deep for the scanner: the payload is no readable object.
  const std::string deep = "{\"path\":" + std::string(100000, '[') + "}";
  EXPECT_FALSE(required_outcome<std::string>(kOpen, deep, "path").starts_with("ok"));
  // Deep but allowed nesting under a key that expects a text is refused at the first bracket.
  std::string nested = std::string(200, '[') + std::string(200, ']');
  EXPECT_EQ(required_outcome<std::string>(kOpen, "{\"path\":" + nested + "}", "path"),
            path_error("invalid type: sequence, expected a string"));
  // The same nesting under an unknown key of a record is skipped.
  EXPECT_EQ(required_outcome<ScanSource>(
                "cmd", R"({"v":{"path":"p","kind":"project","x":)" + nested + "}}", "v"),
            R"(ok {"path":"p","kind":"project"})");
}

}  // namespace
}  // namespace velmor::records
