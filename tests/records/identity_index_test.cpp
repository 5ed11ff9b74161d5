// Identity index files: the indented text, owner order, and reading a file's content with its
// refusals (positions included) and the rule that only a readable version-1 file counts.
#include "records/identity_index.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velmor::records {
namespace {

// Builds a claim in which only owner and skill vary. The members are filled by position and nearly
// all are strings, so swapping two of them in the struct would still compile and put values under
// the wrong keys; distinct values such as v1, h1, v2 and h2 make that show up.
IndexClaim claim(std::string owner, std::string skill = "skill-1") {
  return IndexClaim{std::move(owner),
                    std::move(skill),
                    "cloud-1",
                    "ws-1",
                    CloudWorkspaceType::Team,
                    "v1",
                    "h1",
                    "v2",
                    "h2",
                    std::nullopt,
                    "2024-05-01T10:20:30+00:00"};
}

// An empty list stays on its line as `[]` instead of opening an indented block, and no newline
// follows the last brace.
TEST(IdentityIndexTest, FileWithoutClaimsHasFiveLines) {
  EXPECT_EQ(serialize_index_file(IndexFile{1, ".spaces/ws-1/pdf", {}}),
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"relPath\": \".spaces/ws-1/pdf\",\n"
            "  \"claims\": []\n"
            "}");
}

// The claims are handed over as b, a and must come out as a, b, so the ordering is the writer's
// work and callers need not sort.
TEST(IdentityIndexTest, ClaimsAreIndentedAndOrderedByOwner) {
  IndexClaim b = claim("user-b");
  // The two claims differ in workspace type and listing hash as well, so the expected text shows
  // that whole claims are moved, not just their owners.
  b.workspace_type = CloudWorkspaceType::Creator;
  b.listing_hash = "lh";
  IndexClaim a = claim("user-a", "技能-1");
  // The quote in the path needs a backslash in the file, while the Chinese skill id is written as
  // plain UTF-8.
  EXPECT_EQ(serialize_index_file(IndexFile{1, ".spaces/ws-1/p\"df", {b, a}}),
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"relPath\": \".spaces/ws-1/p\\\"df\",\n"
            "  \"claims\": [\n"
            "    {\n"
            "      \"ownerUserId\": \"user-a\",\n"
            "      \"librarySkillId\": \"技能-1\",\n"
            "      \"cloudSkillId\": \"cloud-1\",\n"
            "      \"workspaceId\": \"ws-1\",\n"
            "      \"workspaceType\": \"team\",\n"
            "      \"baseVersion\": \"v1\",\n"
            "      \"baseHash\": \"h1\",\n"
            "      \"latestCloudVersion\": \"v2\",\n"
            "      \"latestCloudHash\": \"h2\",\n"
            "      \"listingHash\": null,\n"
            "      \"updatedAt\": \"2024-05-01T10:20:30+00:00\"\n"
            "    },\n"
            "    {\n"
            "      \"ownerUserId\": \"user-b\",\n"
            "      \"librarySkillId\": \"skill-1\",\n"
            "      \"cloudSkillId\": \"cloud-1\",\n"
            "      \"workspaceId\": \"ws-1\",\n"
            "      \"workspaceType\": \"creator\",\n"
            "      \"baseVersion\": \"v1\",\n"
            "      \"baseHash\": \"h1\",\n"
            "      \"latestCloudVersion\": \"v2\",\n"
            "      \"latestCloudHash\": \"h2\",\n"
            "      \"listingHash\": \"lh\",\n"
            "      \"updatedAt\": \"2024-05-01T10:20:30+00:00\"\n"
            "    }\n"
            "  ]\n"
            "}");
}

// The same layout as nlohmann's dump(2), with owners compared as unsigned bytes, a prefix first,
// and claims of one owner kept in the order given.
TEST(IdentityIndexTest, OwnerOrderIsBytewiseAndStable) {
  // The owners start with the bytes Z = 0x5A, a = 0x61, b = 0x62 and é = 0xC3, which gives Z, a,
  // ab, b, é. Compared as signed chars, 0xC3 would be negative and é would move to the front. The
  // two claims of `a` carry different skill ids, so a sort that is not stable could be noticed.
  const IndexFile file{
      1,
      "r",
      {claim("b"), claim("é"), claim("a", "first"), claim("Z"), claim("ab"), claim("a", "second")}};
  // The ordered variant keeps keys in the order they are added; the plain json type would sort
  // them by name and could not match the file.
  nlohmann::ordered_json want;
  want["schemaVersion"] = 1;
  want["relPath"] = "r";
  want["claims"] = nlohmann::ordered_json::array();
  // Written out by hand instead of being sorted here, so the test does not repeat the rule it
  // checks.
  const std::pair<const char*, const char*> order[] = {{"Z", "skill-1"}, {"a", "first"},
                                                       {"a", "second"},  {"ab", "skill-1"},
                                                       {"b", "skill-1"}, {"é", "skill-1"}};
  for (const auto& [owner, skill] : order) {
    nlohmann::ordered_json c;
    c["ownerUserId"] = owner;
    c["librarySkillId"] = skill;
    c["cloudSkillId"] = "cloud-1";
    c["workspaceId"] = "ws-1";
    c["workspaceType"] = "team";
    c["baseVersion"] = "v1";
    c["baseHash"] = "h1";
    c["latestCloudVersion"] = "v2";
    c["latestCloudHash"] = "h2";
    // A missing listing hash has to keep its key with a null value, so it is added here
    // explicitly.
    c["listingHash"] = nullptr;
    c["updatedAt"] = "2024-05-01T10:20:30+00:00";
    want["claims"].push_back(c);
  }
  EXPECT_EQ(serialize_index_file(file), want.dump(2));
}

// The owners are already in order; otherwise the writer would reorder them and the result would
// differ from `file`.
TEST(IdentityIndexTest, WrittenFileReadsBack) {
  IndexClaim with_hash = claim("u2");
  // An empty hash and no hash are different values: the first is written as "" and must not come
  // back as null.
  with_hash.listing_hash = "";
  with_hash.base_version = "";  // any text is taken, an empty one too
  // The path holds a backslash, a newline and Chinese characters, so the escapes of the writer
  // have to be undone exactly by the reader.
  const IndexFile file{1, ".spaces/团队/a\\b\n", {claim("u1"), with_hash}};
  const auto back = parse_index_file(serialize_index_file(file));
  ASSERT_TRUE(back.has_value()) << back.error().text;
  EXPECT_EQ(*back, file);
}

// Gives a claim on one line. `ws_type` is inserted as raw JSON, which is why its quotes belong to
// the argument; callers can thus put null or an object in place of a text.
std::string compact_claim(std::string_view ws_type = R"("team")") {
  return R"({"ownerUserId":"u","librarySkillId":"l","cloudSkillId":"c","workspaceId":"w",)"
         R"("workspaceType":)" +
         std::string(ws_type) +
         R"(,"baseVersion":"bv","baseHash":"bh","latestCloudVersion":"lv",)"
         R"("latestCloudHash":"lh","listingHash":null,"updatedAt":"t"})";
}

// The start of a file up to the open claims array. A caller appends its claim text and then `]}`;
// leaving the end open lets the refusal cases cut the text at the point where reading stops.
const std::string kHead = R"({"schemaVersion":1,"relPath":"r","claims":[)";

// The value that compact_claim() reads as with its default argument. The two belong together: a
// change to one needs the same change in the other.
IndexClaim read_claim() {
  return IndexClaim{"u",  "l",  "c",          "w", CloudWorkspaceType::Team, "bv", "bh",
                    "lv", "lh", std::nullopt, "t"};
}

// Objects may be replaced by arrays in member order, for the file as well as for a claim. `claims`
// may be absent in both forms, and then counts as empty.
TEST(IdentityIndexTest, ReadsEveryAcceptedForm) {
  const IndexFile none{1, "r", {}};
  const IndexFile one{1, "r", {read_claim()}};
  IndexClaim creator = read_claim();
  creator.workspace_type = CloudWorkspaceType::Creator;
  IndexClaim hashed = read_claim();
  hashed.listing_hash = "x";
  std::string without_listing_hash = compact_claim();
  // The 19 bytes are the key with its quotes (13), the colon, null and the comma. The comma has to
  // go too, or two commas in a row would make the text invalid.
  without_listing_hash.erase(without_listing_hash.find(R"("listingHash":null,)"), 19);
  std::string with_listing_hash = compact_claim();
  // Here 18 bytes are replaced, one fewer than above, because the comma after the value must stay.
  with_listing_hash.replace(with_listing_hash.find(R"("listingHash":null)"), 18,
                            R"("listingHash":"x")");
  // Parsing does not judge the version beyond its range: 2 and 4294967295, the largest 32-bit
  // value, are both read and returned. Unknown keys are skipped whole, nested values included, in
  // the file and in a claim. `insert(1, ...)` puts the extra key right behind the opening brace.
  struct Case {
    std::string name;
    std::string text;
    IndexFile want;
  } cases[] = {
      {"claims empty", R"({"schemaVersion":1,"relPath":"r","claims":[]})", none},
      {"claims absent", R"({"schemaVersion":1,"relPath":"r"})", none},
      {"keys in any order", R"({"claims":[],"relPath":"r","schemaVersion":1})", none},
      {"blanks after", std::string(R"({"schemaVersion":1,"relPath":"r"})") + " \t\r\n\n", none},
      {"blanks before", " \n" + std::string(R"({"schemaVersion":1,"relPath":"r"})"), none},
      {"array of two", R"([1,"r"])", none},
      {"array of three", "[1,\"r\",[" + compact_claim() + "]]", one},
      {"one claim", kHead + compact_claim() + "]}", one},
      {"listingHash absent", kHead + without_listing_hash + "]}", one},
      {"listingHash text", kHead + with_listing_hash + "]}", {1, "r", {hashed}}},
      {"claim as array", kHead + R"(["u","l","c","w","team","bv","bh","lv","lh",null,"t"]]})", one},
      {"creator", kHead + compact_claim(R"("creator")") + "]}", {1, "r", {creator}}},
      {"type as single key",
       kHead + compact_claim(R"({"creator":null})") + "]}",
       {1, "r", {creator}}},
      {"extra keys skipped",
       R"({"note":{"a":[1,{"b":null}]},"schemaVersion":1,"relPath":"r","claims":[)" +
           compact_claim().insert(1, R"("extra":[true],)") + "]}",
       one},
      {"other version still parses", R"({"schemaVersion":2,"relPath":"r"})", {2, "r", {}}},
      {"largest version", R"({"schemaVersion":4294967295,"relPath":"r"})", {4294967295u, "r", {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = parse_index_file(c.text);
    // The refusal text is printed here because it names the position, which tells most about a
    // form that was wrongly turned down.
    ASSERT_TRUE(file.has_value()) << file.error().text;
    EXPECT_EQ(*file, c.want);
  }
}

// Each refusal names the first problem met in document order and where reading stopped: the
// column counts the bytes of the line before that point. `stop` is the text read up to there.
TEST(IdentityIndexTest, RefusesMalformedFilesWithTheirPosition) {
  // This text is 33 bytes long, so with ` x` added the expected position is column 35, and with a
  // second object it is column 34, the brace that should not be there.
  const std::string base = R"({"schemaVersion":1,"relPath":"r"})";
  const std::string claim_text = compact_claim();
  std::string no_updated_at = claim_text;
  // The comma before the key is erased with it, so the claim stays valid JSON and the refusal is
  // about the missing field alone.
  no_updated_at.erase(no_updated_at.find(R"(,"updatedAt":"t")"), 16);
  std::string no_owner = claim_text;
  no_owner.erase(1, 18);  // "ownerUserId":"u",
  // This and the texts after it leave out the closing `]}`. The table adds it for the full text
  // and takes the stop position from the open text.
  const std::string team_upper = kHead + compact_claim(R"("Team")");
  const std::string type_null = kHead + compact_claim("null");
  // A text of this kind is refused for its number of keys, and the position is then the one before
  // its opening brace, not behind it.
  const std::string two_keys = kHead + compact_claim(R"({"team":null,"personal":null})");
  const std::string type_true = kHead + compact_claim(R"({"team":true})");
  std::string hash_number = kHead + claim_text;
  hash_number.replace(hash_number.find(R"("listingHash":null)"), 18, R"("listingHash":5)");
  // Drops the claim's closing brace, adds `baseHash` a second time and closes it again, so the
  // repeated key comes last in the claim.
  const std::string claim_dup =
      kHead + claim_text.substr(0, claim_text.size() - 1) + R"(,"baseHash":"x"})";
  // Ten elements, with `updatedAt` left out; the next text has twelve. The one accepted length,
  // eleven, is covered by the accepted forms.
  const std::string array_claim = kHead + R"(["u","l","c","w","team","bv","bh","lv","lh",null])";
  const std::string array_long =
      kHead + R"(["u","l","c","w","team","bv","bh","lv","lh",null,"t",1])";
  // Where reading stops depends on the problem. A wrong scalar or an unknown text counts up to its
  // last byte, a repeated key up to its closing quote, and a missing field or wrong array length
  // up to the closing bracket. A map where a list is expected stops before its brace. For the
  // repeated `baseHash`, rfind picks the second one, and 10 is the length of the key with its
  // quotes.
  struct Case {
    std::string name;
    std::string text;
    std::string message;
    std::string stop;
  } cases[] = {
      {"text after the object", base + " x", "trailing characters", base + " x"},
      {"second object", base + base, "trailing characters", base + "{"},
      {"repeated relPath", R"({"schemaVersion":1,"relPath":"a","relPath":"b"})",
       "duplicate field `relPath`", R"({"schemaVersion":1,"relPath":"a","relPath")"},
      {"repeated claims", R"({"claims":[],"schemaVersion":1,"claims":[],"relPath":"r"})",
       "duplicate field `claims`", R"({"claims":[],"schemaVersion":1,"claims")"},
      {"version too large", R"({"schemaVersion":4294967296,"relPath":"r"})",
       "invalid value: integer `4294967296`, expected u32", R"({"schemaVersion":4294967296)"},
      {"version negative", R"({"schemaVersion":-1,"relPath":"r"})",
       "invalid value: integer `-1`, expected u32", R"({"schemaVersion":-1)"},
      {"version as text", R"({"schemaVersion":"1","relPath":"r"})",
       R"(invalid type: string "1", expected u32)", R"({"schemaVersion":"1")"},
      {"version absent", R"({"relPath":"r","claims":[]})", "missing field `schemaVersion`",
       R"({"relPath":"r","claims":[]})"},
      {"relPath absent", R"({"schemaVersion":1})", "missing field `relPath`",
       R"({"schemaVersion":1})"},
      {"relPath number", R"({"schemaVersion":1,"relPath":7})",
       "invalid type: integer `7`, expected a string", R"({"schemaVersion":1,"relPath":7)"},
      {"claims null", R"({"schemaVersion":1,"relPath":"r","claims":null})",
       "invalid type: null, expected a sequence",
       R"({"schemaVersion":1,"relPath":"r","claims":null)"},
      {"claims object", R"({"schemaVersion":1,"relPath":"r","claims":{}})",
       "invalid type: map, expected a sequence", R"({"schemaVersion":1,"relPath":"r","claims":)"},
      {"file as text", R"("r")", R"(invalid type: string "r", expected struct IndexFile)",
       R"("r")"},
      {"file as null", "null", "invalid type: null, expected struct IndexFile", "null"},
      {"file as number", "5", "invalid type: integer `5`, expected struct IndexFile", "5"},
      {"array of one", "[1]", "invalid length 1, expected struct IndexFile with 3 elements", "[1]"},
      {"array of none", "[]", "invalid length 0, expected struct IndexFile with 3 elements", "[]"},
      {"array of four", R"([1,"r",[],null])", "invalid length 4, expected fewer elements in array",
       R"([1,"r",[],null])"},
      {"claim without updatedAt", kHead + no_updated_at + "]}", "missing field `updatedAt`",
       kHead + no_updated_at},
      {"claim without owner", kHead + no_owner + "]}", "missing field `ownerUserId`",
       kHead + no_owner},
      {"workspace type in capitals", team_upper + "]}",
       "unknown variant `Team`, expected one of `personal`, `team`, `creator`",
       team_upper.substr(0, team_upper.find(R"("Team")") + 6)},
      {"workspace type null", type_null + "]}", "invalid type: null, expected string or map",
       type_null.substr(0, type_null.find("null") + 4)},
      {"workspace type with two keys", two_keys + "]}",
       "invalid value: map, expected map with a single key",
       two_keys.substr(0, two_keys.find(R"({"team")"))},
      {"workspace type key with a value", type_true + "]}",
       "invalid type: boolean `true`, expected unit",
       type_true.substr(0, type_true.find("true") + 4)},
      {"listing hash number", hash_number + "]}", "invalid type: integer `5`, expected a string",
       hash_number.substr(0, hash_number.find(":5") + 2)},
      {"repeated claim key", claim_dup + "]}", "duplicate field `baseHash`",
       claim_dup.substr(0, claim_dup.rfind(R"("baseHash")") + 10)},
      {"claim as text", kHead + R"("u"]})",
       R"(invalid type: string "u", expected struct IndexClaim)", kHead + R"("u")"},
      {"claim array of ten", array_claim + "]}",
       "invalid length 10, expected struct IndexClaim with 11 elements", array_claim},
      {"claim array of twelve", array_long + "]}",
       "invalid length 12, expected fewer elements in array", array_long},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards the table itself: a stop text that is not a beginning of the case would yield a
    // meaningless column.
    ASSERT_TRUE(c.text.starts_with(c.stop));
    const auto file = parse_index_file(c.text);
    ASSERT_FALSE(file.has_value());
    // The texts have no newline before the stop point, so the line is 1 and the column is simply
    // the length of the stop text in bytes.
    EXPECT_EQ(file.error().text, c.message + " at line 1 column " + std::to_string(c.stop.size()));
    // current_index_file gives no reason; for a malformed file it just returns nothing.
    EXPECT_FALSE(current_index_file(c.text).has_value());
  }
}

TEST(IdentityIndexTest, PositionsCountLinesOfAnIndentedFile) {
  const auto dup = parse_index_file(
      "{\n  \"schemaVersion\": 1,\n  \"relPath\": \"a\",\n  \"relPath\": \"b\"\n}");
  ASSERT_FALSE(dup.has_value());
  EXPECT_EQ(dup.error().text, "duplicate field `relPath` at line 4 column 11");
  const auto trailing =
      parse_index_file("{\n  \"schemaVersion\": 1,\n  \"relPath\": \"a\"\n}\n\n  ]");
  ASSERT_FALSE(trailing.has_value());
  EXPECT_EQ(trailing.error().text, "trailing characters at line 6 column 3");
}

// Texts that are no JSON at all are refused too; their messages are the reader's own.
TEST(IdentityIndexTest, RefusesTextsThatAreNoJson) {
  const std::string base = R"({"schemaVersion":1,"relPath":"r"})";
  // Among these are a byte order mark, which is not skipped, a trailing comma, a byte that is not
  // UTF-8 and a raw newline inside a text. The zero byte lands just inside the quotes of
  // `relPath`; it is built with an explicit length, because a C string would end there. The 5000
  // open brackets have to end in a refusal, however deep the nesting.
  const std::string cases[] = {
      "",
      "\xEF\xBB\xBF" + base,
      R"({"schemaVersion":1,"relPath":"r")",
      R"({"schemaVersion":1,"relPath":"r",})",
      "{\"schemaVersion\":1,\"relPath\":\"\xff\"}",
      "{\"schemaVersion\":1,\"relPath\":\"a\nb\"}",
      std::string(base.data(), 20) + std::string(1, '\0') + base.substr(20),
      std::string(5000, '['),
  };
  for (const auto& text : cases) {
    // Some texts hold a zero byte or invalid UTF-8, so they are printed in escaped form.
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_FALSE(parse_index_file(text).has_value());
    EXPECT_FALSE(current_index_file(text).has_value());
  }
}

// Separates the two entry points: parse_index_file accepts these versions, and current_index_file
// keeps a file only if its version is 1.
TEST(IdentityIndexTest, OnlyVersionOneCounts) {
  struct Case {
    std::string text;
    bool counts;
  } cases[] = {
      {R"({"schemaVersion":1,"relPath":"r"})", true},
      {R"([1,"r",[]])", true},
      {R"({"schemaVersion":0,"relPath":"r"})", false},
      {R"({"schemaVersion":2,"relPath":"r","claims":[]})", false},
      {R"({"schemaVersion":4294967295,"relPath":"r"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Proves that the text is well-formed, so an empty result below can only be due to the
    // version.
    ASSERT_TRUE(parse_index_file(c.text).has_value());
    const auto file = current_index_file(c.text);
    EXPECT_EQ(file.has_value(), c.counts);
    if (file) {
      // The object without `claims` and the array with an empty list must give the same value.
      EXPECT_EQ(*file, (IndexFile{1, "r", {}}));
    }
  }
}

// One owner appears twice with different skill ids, which makes it visible which claim is
// returned.
TEST(IdentityIndexTest, LookupTakesTheFirstClaimOfTheOwner) {
  const IndexFile file{1, "r", {claim("u1", "first"), claim("u2"), claim("u1", "second")}};
  const IndexClaim* found = find_claim_of(file, "u1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->library_skill_id, "first");
  // Owners are compared whole and with letter case: neither `U1` nor the prefix `u` finds `u1`. No
  // match, as in a file without claims, gives a null pointer, so callers must test it before use.
  EXPECT_EQ(find_claim_of(file, "U1"), nullptr);
  EXPECT_EQ(find_claim_of(file, "u"), nullptr);
  EXPECT_EQ(find_claim_of(IndexFile{}, "u1"), nullptr);
}

// A key this code does not know is lost once a file is read and written again, because only the
// known members are held in between.
TEST(IdentityIndexTest, RewriteDropsUnknownKeysAndWritesNullHash) {
  // Unknown keys are placed on both levels, `extra` in the file and `note` in the claim, and
  // neither may turn up in the rewritten text.
  const std::string read_text =
      "{\"extra\": 1, \"schemaVersion\": 1, \"relPath\": \"r\", \"claims\": [" +
      compact_claim().insert(1, R"("note":"x",)") + "]}";
  std::string without_hash = compact_claim();
  without_hash.erase(without_hash.find(R"("listingHash":null,)"), 19);
  // Reading through current_index_file limits this to version 1 files; others give nothing to
  // write back.
  const auto file = current_index_file(read_text);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(serialize_index_file(*file),
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"relPath\": \"r\",\n"
            "  \"claims\": [\n"
            "    {\n"
            "      \"ownerUserId\": \"u\",\n"
            "      \"librarySkillId\": \"l\",\n"
            "      \"cloudSkillId\": \"c\",\n"
            "      \"workspaceId\": \"w\",\n"
            "      \"workspaceType\": \"team\",\n"
            "      \"baseVersion\": \"bv\",\n"
            "      \"baseHash\": \"bh\",\n"
            "      \"latestCloudVersion\": \"lv\",\n"
            "      \"latestCloudHash\": \"lh\",\n"
            "      \"listingHash\": null,\n"
            "      \"updatedAt\": \"t\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // A claim without `listingHash` and one with null read as the same value, so both are rewritten
  // to the same bytes, with the key present.
  const auto no_hash = current_index_file(kHead + without_hash + "]}");
  ASSERT_TRUE(no_hash.has_value());
  EXPECT_EQ(serialize_index_file(*no_hash), serialize_index_file(*file));
}

}  // namespace
}  // namespace velmor::records
