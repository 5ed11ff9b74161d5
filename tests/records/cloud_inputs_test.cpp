// Reading what the page hands to the cloud commands: each record in object and array form, the
// defaults that may end an array, wrong types and unknown enumeration texts.
#include "records/cloud_inputs.h"

#include <gtest/gtest.h>

#include <functional>

#include "records/arg_test_support.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::missing_key;
using testing::OutcomeCase;

// Runs the readers of the cloud records on small JSON payloads and compares the outcome as one
// text, either the value written back as JSON or the failure. The tests are tables of cases handed
// to expect_cases with a reader that fixes the command, the key and the type. Three rules run
// through the tables: missing fields are reported in declared order, bad values inside an object
// in byte order of the keys, and an array may stop short only where the remaining places have a
// default. Success texts come from to_json, so they depend on the writer as well.
constexpr std::string_view kObserve = "observe_library_cloud_versions";
constexpr std::string_view kReconcile = "reconcile_library_cloud_claims";
constexpr std::string_view kConfirm = "confirm_library_cloud_claims";
constexpr std::string_view kInstall = "install_cloud_skill_to_library";

// Shared loop of the tables. The reader takes only the payload, so one table stays with one
// command and key. A mismatch doesn't end the loop, and the trace names the case that failed.
void expect_cases(const std::vector<OutcomeCase>& cases,
                  const std::function<std::string(const std::string&)>& read) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.payload), c.want);
  }
}

// versionNo is the one optional field: absent and null both read as no label, while the number 1
// is refused and not turned into text. In array form its place must still be filled, with null if
// need be. For ["v1","h"] the h lands in the label's place and the third value is missing, hence a
// complaint about length 2 and not about a type. With both required keys absent, versionId is
// named, as it is declared first.
TEST(CloudInputsTest, VersionRefs) {
  // The quoted key is the argument, v, even when the fault lies deep inside an element; the
  // position in the list is not part of the text.
  const auto cause = [](std::string_view text) { return invalid_args(kReconcile, "v", text); };
  const std::string full = R"(ok [{"versionId":"v1","versionNo":"1.0","contentHash":"h"}])";
  // Expected by several cases, since the writer puts out versionNo as null whether the key was
  // null, absent or a null array place.
  const std::string unlabelled = R"(ok [{"versionId":"v1","versionNo":null,"contentHash":"h"}])";
  expect_cases(
      {
          {"object", R"({"v":[{"versionId":"v1","versionNo":"1.0","contentHash":"h"}]})", full},
          {"label absent", R"({"v":[{"contentHash":"h","versionId":"v1"}]})", unlabelled},
          {"label null", R"({"v":[{"versionId":"v1","versionNo":null,"contentHash":"h"}]})",
           unlabelled},
          {"label as number", R"({"v":[{"versionId":"v1","versionNo":1,"contentHash":"h"}]})",
           cause("invalid type: integer `1`, expected a string")},
          {"label digits as text",
           R"({"v":[{"versionId":"v1","versionNo":"1","contentHash":"h"}]})",
           R"(ok [{"versionId":"v1","versionNo":"1","contentHash":"h"}])"},
          {"texts kept as sent", R"({"v":[{"versionId":"","contentHash":" H "}]})",
           R"(ok [{"versionId":"","versionNo":null,"contentHash":" H "}])"},
          {"extra keys", R"({"v":[{"versionId":"v1","contentHash":"h","size":[1,{"a":2}]}]})",
           unlabelled},
          {"array of three", R"({"v":[["v1",null,"h"]]})", unlabelled},
          {"array of two", R"({"v":[["v1","h"]]})",
           cause("invalid length 2, expected struct CloudVersionRef with 3 elements")},
          {"array of four", R"({"v":[["v1",null,"h",null]]})",
           cause("invalid length 4, expected fewer elements in array")},
          {"hash absent", R"({"v":[{"versionId":"v1"}]})", cause("missing field `contentHash`")},
          {"both absent", R"({"v":[{"versionNo":"1"}]})", cause("missing field `versionId`")},
          {"hash null", R"({"v":[{"versionId":"v1","contentHash":null}]})",
           cause("invalid type: null, expected a string")},
          {"as text", R"({"v":["v1"]})",
           cause(R"(invalid type: string "v1", expected struct CloudVersionRef)")},
      },
      [](const std::string& payload) {
        return testing::required_outcome<std::vector<CloudVersionRef>>(kReconcile, payload, "v");
      });
}

// The argument itself is optional, so an absent key and null both give ok null, whereas {} gives a
// listing with five nulls. A value of the wrong type is still an error and doesn't count as
// absent. The object form may leave out any key, but the array form needs five places: four nulls
// fail on length, although a fifth null would add nothing.
TEST(CloudInputsTest, ListingOfTheInstall) {
  const auto cause = [](std::string_view text) { return invalid_args(kInstall, "listing", text); };
  // What a listing with nothing set is written as. It is reached from {}, from null tags and from
  // five nulls, but not from empty tags, which stay [].
  const std::string all_none =
      R"(ok {"name":null,"description":null,"icon":null,"version":null,"tags":null})";
  expect_cases(
      {
          {"absent", R"({"ownerUserId":"u"})", "ok null"},
          {"null", R"({"listing":null})", "ok null"},
          {"no keys", R"({"listing":{}})", all_none},
          {"tags empty", R"({"listing":{"tags":[]}})",
           R"(ok {"name":null,"description":null,"icon":null,"version":null,"tags":[]})"},
          {"tags null", R"({"listing":{"tags":null}})", all_none},
          {"everything",
           R"({"listing":{"version":"2.0","tags":["a","文档"],"name":"N","icon":"blob:1",)"
           R"("description":"D","more":true}})",
           R"(ok {"name":"N","description":"D","icon":"blob:1","version":"2.0",)"
           R"("tags":["a","文档"]})"},
          {"tag number", R"({"listing":{"tags":["a",1]}})",
           cause("invalid type: integer `1`, expected a string")},
          {"tags as text", R"({"listing":{"tags":"a"}})",
           cause(R"(invalid type: string "a", expected a sequence)")},
          {"version number", R"({"listing":{"version":2}})",
           cause("invalid type: integer `2`, expected a string")},
          {"array of five", R"({"listing":[null,null,null,null,null]})", all_none},
          {"array of five with values", R"({"listing":["N",null,"i","1",[]]})",
           R"(ok {"name":"N","description":null,"icon":"i","version":"1","tags":[]})"},
          {"array of four", R"({"listing":[null,null,null,null]})",
           cause("invalid length 4, expected struct CloudSkillListing with 5 elements")},
          {"array of six", R"({"listing":[null,null,null,null,null,null]})",
           cause("invalid length 6, expected fewer elements in array")},
          {"as text", R"({"listing":"N"})",
           cause(R"(invalid type: string "N", expected struct CloudSkillListing)")},
          {"as boolean", R"({"listing":false})",
           cause("invalid type: boolean `false`, expected struct CloudSkillListing")},
      },
      [](const std::string& payload) {
        // The optional reader is what lets an absent key succeed; required_outcome would report it
        // as a missing key.
        return testing::optional_outcome<CloudSkillListing>(kInstall, payload, "listing");
      });
}

// The three fields are required texts, so null is refused even for the hash. At the level of the
// argument, null and absent give different failures: null is a wrong type, while an absent key has
// the text of missing_key.
TEST(CloudInputsTest, Observations) {
  const auto cause = [](std::string_view text) {
    return invalid_args(kObserve, "observations", text);
  };
  // Both the object form, with its keys in another order, and the array form c, v, h must give
  // this text, which has the keys in declared order.
  const std::string one = R"(ok [{"cloudSkillId":"c","latestVersion":"v","latestHash":"h"}])";
  expect_cases(
      {
          {"object",
           R"({"observations":[{"latestHash":"h","latestVersion":"v","cloudSkillId":"c"}]})", one},
          {"array form", R"({"observations":[["c","v","h"]]})", one},
          {"empty", R"({"observations":[]})", "ok []"},
          {"hash null",
           R"({"observations":[{"cloudSkillId":"c","latestVersion":"v","latestHash":null}]})",
           cause("invalid type: null, expected a string")},
          {"version absent", R"({"observations":[{"cloudSkillId":"c","latestHash":"h"}]})",
           cause("missing field `latestVersion`")},
          // One bad element fails the whole list, so nothing of it is applied.
          {"second element bad", R"({"observations":[["c","v","h"],["c2","v2",5]]})",
           cause("invalid type: integer `5`, expected a string")},
          {"array of two", R"({"observations":[["c","v"]]})",
           cause("invalid length 2, expected struct LibraryCloudObservation with 3 elements")},
          {"array of four", R"({"observations":[["c","v","h","x"]]})",
           cause("invalid length 4, expected fewer elements in array")},
          {"not a list", R"({"observations":{"cloudSkillId":"c"}})",
           cause("invalid type: map, expected a sequence")},
          {"null", R"({"observations":null})", cause("invalid type: null, expected a sequence")},
          {"absent", R"({})", missing_key(kObserve, "observations")},
      },
      [](const std::string& payload) {
        return testing::required_outcome<std::vector<LibraryCloudObservation>>(kObserve, payload,
                                                                               "observations");
      });
}

// A workspace "w" of type team holding one skill; `skill` is the skill's JSON.
std::string workspace_with(std::string_view skill) {
  // The skill is spliced in as it stands, so it must be JSON in its own right: an object, an array
  // or null.
  return R"({"workspaces":[{"workspaceId":"w","workspaceType":"team","skills":[)" +
         std::string(skill) + "]}]}";
}

// A function of its own because two tables read the same argument; it fits the reader parameter of
// expect_cases directly.
std::string read_workspaces(const std::string& payload) {
  return testing::required_outcome<std::vector<CloudReclaimWorkspace>>(kReconcile, payload,
                                                                       "workspaces");
}

// The last two fields, listing and versions, may be left out of an object, but they differ
// otherwise. listing accepts null and must have its place in an array; versions refuses null and
// may be dropped from the end. So six values pass, with versions read as empty, while five stop at
// the missing listing and report length 5.
TEST(CloudInputsTest, ReclaimSkills) {
  const auto cause = [](std::string_view text) {
    return invalid_args(kReconcile, "workspaces", text);
  };
  // Wraps a skill in the same workspace that workspace_with sends, so a case differs from its
  // expected text in the skill alone.
  const auto ok_skill = [](std::string_view skill) {
    return R"(ok [{"workspaceId":"w","workspaceType":"team","skills":[)" + std::string(skill) +
           "]}]";
  };
  // The shortest skill written back: fields that were not sent appear as null or [].
  const std::string plain =
      ok_skill(R"({"cloudSkillId":"c","slug":"s","latestVersionId":"v","latestVersionNo":null,)"
               R"("latestHash":"h","listing":null,"versions":[]})");
  // Reached from an object and from an array of seven. Both cases mix the forms inside: the object
  // carries its version as an array, and the array carries its version as an object.
  const std::string listed = ok_skill(
      R"({"cloudSkillId":"c","slug":"s","latestVersionId":"v","latestVersionNo":"2",)"
      R"("latestHash":"h","listing":{"name":"N","description":null,"icon":null,"version":null,)"
      R"("tags":null},"versions":[{"versionId":"v0","versionNo":null,"contentHash":"h0"}]})");
  // Left without its closing brace on purpose, so that a case can append further keys before
  // closing the object.
  const std::string minimal =
      R"({"cloudSkillId":"c","slug":"s","latestVersionId":"v","latestHash":"h")";
  expect_cases(
      {
          {"as the page sends it", workspace_with(minimal + "}"), plain},
          {"listing null", workspace_with(minimal + R"(,"listing":null})"), plain},
          {"versions empty", workspace_with(minimal + R"(,"versions":[]})"), plain},
          {"versions null", workspace_with(minimal + R"(,"versions":null})"),
           cause("invalid type: null, expected a sequence")},
          {"everything",
           workspace_with(minimal + R"(,"latestVersionNo":"2","listing":{"name":"N"},)"
                                    R"("versions":[["v0",null,"h0"]]})"),
           listed},
          {"array of seven",
           workspace_with(R"(["c","s","v","2","h",["N",null,null,null,null],)"
                          R"([{"versionId":"v0","contentHash":"h0"}]])"),
           listed},
          {"array of six", workspace_with(R"(["c","s","v",null,"h",null])"), plain},
          {"array of five", workspace_with(R"(["c","s","v",null,"h"])"),
           cause("invalid length 5, expected struct CloudReclaimSkill with 7 elements")},
          {"array of eight", workspace_with(R"(["c","s","v",null,"h",null,[],null])"),
           cause("invalid length 8, expected fewer elements in array")},
          {"array with versions null", workspace_with(R"(["c","s","v",null,"h",null,null])"),
           cause("invalid type: null, expected a sequence")},
          {"slug absent",
           workspace_with(R"({"cloudSkillId":"c","latestVersionId":"v","latestHash":"h"})"),
           cause("missing field `slug`")},
          {"label as number", workspace_with(minimal + R"(,"latestVersionNo":2})"),
           cause("invalid type: integer `2`, expected a string")},
          {"skill null", workspace_with("null"),
           cause("invalid type: null, expected struct CloudReclaimSkill")},
      },
      read_workspaces);
}

// Mostly about the workspace type, which may come as a text or as an object with a single key
// whose value is null, so {"team":null} reads as team. An empty object and a key with a value of 1
// each have their own failure. skills is required here, so both leaving it out and cutting it from
// the array fail.
TEST(CloudInputsTest, ReclaimWorkspaces) {
  const auto cause = [](std::string_view text) {
    return invalid_args(kReconcile, "workspaces", text);
  };
  // Takes the bare name and adds the quotes itself, unlike with_type below, which takes finished
  // JSON.
  const auto ok_type = [](std::string_view type) {
    return R"(ok [{"workspaceId":"w","workspaceType":")" + std::string(type) + R"(","skills":[]}])";
  };
  // The type is inserted unquoted so that a case can send a number, null or an object in its
  // place; a text has to bring its own quotes.
  const auto with_type = [](std::string_view type) {
    return R"({"workspaces":[{"workspaceId":"w","workspaceType":)" + std::string(type) +
           R"(,"skills":[]}]})";
  };
  expect_cases(
      {
          {"personal", with_type(R"("personal")"), ok_type("personal")},
          {"creator", with_type(R"("creator")"), ok_type("creator")},
          {"type as single key", with_type(R"({"team":null})"), ok_type("team")},
          {"type in capitals", with_type(R"("Team")"),
           cause("unknown variant `Team`, expected one of `personal`, `team`, `creator`")},
          {"unknown type", with_type(R"("circle")"),
           cause("unknown variant `circle`, expected one of `personal`, `team`, `creator`")},
          {"type number", with_type("5"),
           cause("invalid type: integer `5`, expected string or map")},
          {"type null", with_type("null"), cause("invalid type: null, expected string or map")},
          {"type without key", with_type("{}"),
           cause("invalid value: map, expected map with a single key")},
          {"type key with a value", with_type(R"({"team":1})"),
           cause("invalid type: integer `1`, expected unit")},
          {"array of three", R"({"workspaces":[["w","creator",[]]]})", ok_type("creator")},
          {"array of two", R"({"workspaces":[["w","team"]]})",
           cause("invalid length 2, expected struct CloudReclaimWorkspace with 3 elements")},
          {"array of four", R"({"workspaces":[["w","team",[],[]]]})",
           cause("invalid length 4, expected fewer elements in array")},
          {"skills absent", R"({"workspaces":[{"workspaceId":"w","workspaceType":"team"}]})",
           cause("missing field `skills`")},
          // skills sorts before workspaceId, so its fault is the one reported.
          {"byte order decides",
           R"({"workspaces":[{"workspaceId":1,"workspaceType":"team","skills":null}]})",
           cause("invalid type: null, expected a sequence")},
          {"as text", R"({"workspaces":["w"]})",
           cause(R"(invalid type: string "w", expected struct CloudReclaimWorkspace)")},
      },
      read_workspaces);
}

// The decision on one candidate, as an object with the required keys only.
const std::string kDecisionRequired =
    R"("relPath":"r","workspaceId":"w","workspaceType":"team","cloudSkillId":"c",)"
    R"("cloudSlug":"s","localHash":"h","latestVersionId":"lv","latestHash":"lh",)"
    R"("baseVersionId":"bv","baseHash":"bh")";

// The decision read back, written with every key; `tail` holds versions, listing and action.
std::string decision_read(std::string_view tail, std::string_view type = "team") {
  // Both version labels are fixed as null, so a case that sends one can't use this helper and
  // writes its expected text in full.
  return R"(ok [{"relPath":"r","workspaceId":"w","workspaceType":")" + std::string(type) +
         R"(","cloudSkillId":"c","cloudSlug":"s","localHash":"h","latestVersionId":"lv",)"
         R"("latestVersionNo":null,"latestHash":"lh","baseVersionId":"bv","baseVersionNo":null,)"
         R"("baseHash":"bh",)" +
         std::string(tail) + "}]";
}

// The first `n` values of a whole decision in array form.
std::string decision_array(size_t n) {
  // Fifteen values in declared order plus one surplus null for the case that is too long. The
  // index is not checked, so n may be at most 16.
  const std::vector<std::string> values = {
      R"("r")",  R"("w")",  R"("team")", R"("c")",  R"("s")", R"("h")", R"("lv")",        "null",
      R"("lh")", R"("bv")", "null",      R"("bh")", "[]",     "null",   R"("associate")", "null"};
  std::string text = R"({"decisions":[[)";
  // The comma goes before each value except the first, so the text is valid JSON for any length in
  // range.
  for (size_t i = 0; i < n; ++i) text += (i ? "," : "") + values[i];
  return text + "]]}";
}

// Adds the defaults of versions and action to the required keys. Leaving action out means defer,
// but null for action or versions is refused. An object with relPath alone is blamed for
// workspaceId, the next field in declared order, and not for baseHash, which would come first in
// byte order.
TEST(CloudInputsTest, ClaimConfirmations) {
  const auto cause = [](std::string_view text) {
    return invalid_args(kConfirm, "decisions", text);
  };
  // The addition follows the required keys directly, so it has to start with a comma or be empty.
  const auto object = [](std::string_view more) {
    return R"({"decisions":[{)" + kDecisionRequired + std::string(more) + "}]}";
  };
  // The outcome when no action is given, both for an object with the required keys only and for an
  // array of fourteen, whose last place is missing.
  const std::string deferred = decision_read(R"("versions":[],"listing":null,"action":"defer")");
  const std::string associated =
      decision_read(R"("versions":[],"listing":null,"action":"associate")");
  std::string creator = object("");
  // 6 is the length of the word team with its two quotes. The quotes are part of the search, so
  // only the type value is replaced; if it were not found, replace would throw and the test would
  // fail.
  creator.replace(creator.find(R"("team")"), 6, R"("creator")");
  // Shared by the arrays of twelve and thirteen. With twelve values, the thirteenth place,
  // versions, takes its default, and reading fails at the fourteenth, listing, which has none in
  // array form. The length reported is therefore 13, the number of places passed and not the
  // number of values sent. With eleven, baseHash is already missing and 11 is reported.
  const std::string short_length =
      cause("invalid length 13, expected struct CloudClaimConfirmation with 15 elements");
  expect_cases(
      {
          {"required keys only", object(""), deferred},
          {"associate", object(R"(,"action":"associate")"), associated},
          {"action as single key", object(R"(,"action":{"associate":null})"), associated},
          {"action null", object(R"(,"action":null)"),
           cause("invalid type: null, expected string or map")},
          {"action in capitals", object(R"(,"action":"Associate")"),
           cause("unknown variant `Associate`, expected `associate` or `defer`")},
          {"versions null", object(R"(,"versions":null)"),
           cause("invalid type: null, expected a sequence")},
          {"versions and listing",
           object(R"(,"listing":{"tags":[]},"versions":[{"versionId":"v","contentHash":"x"}],)"
                  R"("baseVersionNo":"1.0","action":"defer")"),
           R"(ok [{"relPath":"r","workspaceId":"w","workspaceType":"team","cloudSkillId":"c",)"
           R"("cloudSlug":"s","localHash":"h","latestVersionId":"lv","latestVersionNo":null,)"
           R"("latestHash":"lh","baseVersionId":"bv","baseVersionNo":"1.0","baseHash":"bh",)"
           R"("versions":[{"versionId":"v","versionNo":null,"contentHash":"x"}],)"
           R"("listing":{"name":null,"description":null,"icon":null,"version":null,"tags":[]},)"
           R"("action":"defer"}])"},
          {"creator", creator,
           decision_read(R"("versions":[],"listing":null,"action":"defer")", "creator")},
          {"base hash absent", R"({"decisions":[{"relPath":"r"}]})",
           cause("missing field `workspaceId`")},
          // action sorts before baseHash, so the bad action is reported.
          {"byte order decides", object(R"(,"baseHash":1,"action":"later")"),
           cause("unknown variant `later`, expected `associate` or `defer`")},
          {"array of fifteen", decision_array(15), associated},
          {"array of fourteen", decision_array(14), deferred},
          {"array of thirteen", decision_array(13), short_length},
          {"array of twelve", decision_array(12), short_length},
          {"array of eleven", decision_array(11),
           cause("invalid length 11, expected struct CloudClaimConfirmation with 15 elements")},
          {"array of sixteen", decision_array(16),
           cause("invalid length 16, expected fewer elements in array")},
          {"as number", R"({"decisions":[7]})",
           cause("invalid type: integer `7`, expected struct CloudClaimConfirmation")},
      },
      [](const std::string& payload) {
        // Reads the whole list, so a success text is an array even for a single decision, as
        // decision_read writes it.
        return testing::required_outcome<std::vector<CloudClaimConfirmation>>(kConfirm, payload,
                                                                              "decisions");
      });
}

}  // namespace
}  // namespace velmor::records
