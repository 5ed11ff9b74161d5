// The manifest's one JSON form and its two readers (command argument and stored text).
#include "records/manifest.h"

#include <gtest/gtest.h>

#include "records/arg_test_support.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::OutcomeCase;

// Checks the manifest writer against literal texts first, then uses that writer to show what each
// reader made of its input. Two helpers turn a read into one string, either ok and the value
// written again or the error text, so a table row needs just an input and an expected string.
// Argument rows pass a whole arguments object with the manifest under its key, while stored rows
// pass the bare manifest. A fault in the writer can therefore fail the reading tests as well.
SkillManifest sample_manifest() {
  return SkillManifest{"/home/u/.agents/skills/pdf",
                       "0f1e",
                       17,
                       {ManifestFile{"SKILL.md", "aa11", 12, "text/markdown", false},
                        ManifestFile{"scripts/run.sh", "bb22", 5, std::nullopt, true}}};
}

// The whole text, spelled out from the manifest's key order.
constexpr std::string_view kSampleText =
    R"({"rootPath":"/home/u/.agents/skills/pdf","contentHash":"0f1e","totalSize":17,"files":[)"
    R"({"path":"SKILL.md","blobHash":"aa11","size":12,"mime":"text/markdown","executable":false},)"
    R"({"path":"scripts/run.sh","blobHash":"bb22","size":5,"mime":null,"executable":true}]})";

// The payload is the full arguments object, so the manifest must stand under its own key. The
// command name given here is the one that the expected error texts repeat.
std::string manifest_outcome(std::string payload) {
  const auto args = CommandArgs::from_json("install_cloud_skill_to_library", std::move(payload));
  const auto manifest = skill_manifest_from_arg(args);
  return manifest ? "ok " + serialize_skill_manifest(*manifest) : manifest.error().text;
}

std::string stored_outcome(std::string_view text) {
  const auto manifest = parse_skill_manifest(text);
  return manifest ? "ok " + serialize_skill_manifest(*manifest) : manifest.error().text;
}

TEST(ManifestTest, WritesOneCompactLineInKeyOrder) {
  EXPECT_EQ(serialize_skill_manifest(sample_manifest()), kSampleText);
  // The overload with a buffer appends and doesn't clear, so text already there must still stand
  // in front of the record.
  std::string buffer = "prefix:";
  serialize_skill_manifest(SkillManifest{"r", "h", 0, {}}, buffer);
  EXPECT_EQ(buffer, R"(prefix:{"rootPath":"r","contentHash":"h","totalSize":0,"files":[]})");
}

TEST(ManifestTest, StoredTextRoundTripsToTheSameBytes) {
  SkillManifest odd = sample_manifest();
  // The quotes, the backslash and the control byte must be escaped to stay inside a JSON string,
  // and the path below adds a tab and a line break. The non-ASCII letters show that multi-byte
  // text survives too.
  odd.root_path = "C:/技能/\"q\"\\\x01";
  odd.files[0].path = "a\tb/c\nd";
  const std::string text = serialize_skill_manifest(odd);
  const auto back = parse_skill_manifest(text);
  ASSERT_TRUE(back.has_value()) << back.error().text;
  EXPECT_EQ(*back, odd);
  EXPECT_EQ(serialize_skill_manifest(*back), text);
}

TEST(ManifestTest, ReadsTheArgumentWithItsRules) {
  const auto cause = [](std::string_view text) {
    return invalid_args("install_cloud_skill_to_library", "manifest", text);
  };
  // Stops right before the totalSize number. A row adds the number, the rest of the manifest and
  // two closing braces, one for the manifest and one for the arguments object.
  const std::string head = R"({"manifest":{"rootPath":"r","contentHash":"h","totalSize":)";
  // Wraps one file in an otherwise valid manifest, so a failure in these rows can come from the
  // file alone.
  const auto with_file = [](std::string file) {
    return R"({"manifest":{"rootPath":"r","contentHash":"h","totalSize":1,"files":[)" + file +
           "]}}";
  };
  // Four rows end in this text: an absent mime, a null mime, a dropped extra key and the array
  // form read to the same value, and the writer puts mime back as null.
  const std::string ok_file_no_mime = R"(ok {"rootPath":"r","contentHash":"h","totalSize":1,)"
                                      R"("files":[{"path":"p","blobHash":"b","size":1,)"
                                      R"("mime":null,"executable":true}]})";
  // In the object form mime may be left out, but the array form goes by position and needs its
  // null. In ["p","b",1,true] the true lands in the mime place, so the error speaks of an expected
  // string and not of a length. A repeated key is accepted here and its last value wins, unlike in
  // stored text.
  const OutcomeCase cases[] = {
      {"whole", "{\"manifest\":" + std::string(kSampleText) + "}",
       "ok " + std::string(kSampleText)},
      {"mime absent", with_file(R"({"path":"p","blobHash":"b","size":1,"executable":true})"),
       ok_file_no_mime},
      {"mime null",
       with_file(R"({"path":"p","blobHash":"b","size":1,"mime":null,"executable":true})"),
       ok_file_no_mime},
      {"extra keys dropped",
       with_file(R"({"path":"p","blobHash":"b","size":1,"executable":true,"sha":"x"})"),
       ok_file_no_mime},
      {"executable absent", with_file(R"({"path":"p","blobHash":"b","size":1})"),
       cause("missing field `executable`")},
      {"executable number", with_file(R"({"path":"p","blobHash":"b","size":1,"executable":0})"),
       cause("invalid type: integer `0`, expected a boolean")},
      {"executable text", with_file(R"({"path":"p","blobHash":"b","size":1,"executable":"true"})"),
       cause(R"(invalid type: string "true", expected a boolean)")},
      {"file as array", with_file(R"(["p","b",1,null,true])"), ok_file_no_mime},
      {"file array without mime", with_file(R"(["p","b",1,true])"),
       cause("invalid type: boolean `true`, expected a string")},
      {"file array short", with_file(R"(["p","b",1,null])"),
       cause("invalid length 4, expected struct ManifestFile with 5 elements")},
      {"file as text", with_file(R"("p")"),
       cause(R"(invalid type: string "p", expected struct ManifestFile)")},
      {"total size max", head + R"(18446744073709551615,"files":[]}})",
       R"(ok {"rootPath":"r","contentHash":"h","totalSize":18446744073709551615,"files":[]})"},
      {"total size negative", head + R"(-1,"files":[]}})",
       cause("invalid value: integer `-1`, expected u64")},
      {"files empty", head + R"(0,"files":[]}})",
       R"(ok {"rootPath":"r","contentHash":"h","totalSize":0,"files":[]})"},
      {"files absent", head + R"(0}})", cause("missing field `files`")},
      {"key case counts",
       R"({"manifest":{"RootPath":"r","contentHash":"h","totalSize":0,"files":[]}})",
       cause("missing field `rootPath`")},
      {"repeated key keeps last",
       R"({"manifest":{"rootPath":"a","contentHash":"h","totalSize":0,"files":[],"rootPath":"r"}})",
       R"(ok {"rootPath":"r","contentHash":"h","totalSize":0,"files":[]})"},
      // Keys are visited in byte order: rootPath before totalSize.
      {"first bad key in byte order", R"({"manifest":{"totalSize":"x","rootPath":5}})",
       cause("invalid type: integer `5`, expected a string")},
      {"array form", R"({"manifest":["r","h",0,[]]})",
       R"(ok {"rootPath":"r","contentHash":"h","totalSize":0,"files":[]})"},
      {"array form short", R"({"manifest":["r","h",0]})",
       cause("invalid length 3, expected struct SkillManifest with 4 elements")},
      {"array form long", R"({"manifest":["r","h",0,[],null]})",
       cause("invalid length 5, expected fewer elements in array")},
      {"not a record", R"({"manifest":5})",
       cause("invalid type: integer `5`, expected struct SkillManifest")},
      {"absent", R"({"files":[]})",
       cause("command install_cloud_skill_to_library missing required key manifest")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manifest_outcome(c.payload), c.want);
  }
  // A whole number written as 12.0 is still refused. Just the start is compared, which leaves the
  // printed form of the number open.
  EXPECT_TRUE(manifest_outcome(head + R"(12.0,"files":[]}})")
                  .starts_with(cause("invalid type: floating point `")));
  // One above the u64 maximum of 18446744073709551615 is met as floating point, so the error names
  // the type and not the range.
  EXPECT_TRUE(manifest_outcome(head + R"(18446744073709551616,"files":[]}})")
                  .starts_with(cause("invalid type: floating point `")));
}

TEST(ManifestTest, ReadsStoredTextsInDocumentOrderWithPositions) {
  const std::string empty_ok = R"(ok {"rootPath":"r","contentHash":"h","totalSize":0,"files":[]})";
  // This text is 59 bytes long. A second value right behind it starts at column 60, and an x after
  // one blank stands at column 61.
  const std::string base = R"({"rootPath":"r","contentHash":"h","totalSize":0,"files":[]})";
  // Columns count bytes from 1. A wrong scalar is placed at its last byte: in {"totalSize":"x" the
  // closing quote is byte 16. A wrong container is placed one byte before its bracket, so the [ at
  // byte 13 gives column 12. A missing field is placed at the closing brace, byte 48 when files is
  // absent.
  struct Case {
    std::string name;
    std::string text;
    std::string want;
  } cases[] = {
      {"plain", base, empty_ok},
      {"blanks after", base + " \t\r\n", empty_ok},
      {"indented",
       "{\n  \"rootPath\": \"r\",\n  \"contentHash\": \"h\",\n  \"totalSize\": 0,\n"
       "  \"files\": []\n}",
       empty_ok},
      // The second key ends at byte 26 of the line.
      {"repeated key",
       R"({"rootPath":"a","rootPath":"b","contentHash":"h","totalSize":0,"files":[]})",
       "duplicate field `rootPath` at line 1 column 26"},
      {"text after", base + " x", "trailing characters at line 1 column 61"},
      {"second value", base + base, "trailing characters at line 1 column 60"},
      // Document order: totalSize is met first here.
      {"document order", R"({"totalSize":"x","rootPath":5})",
       R"(invalid type: string "x", expected u64 at line 1 column 16)"},
      {"type on line two", "{\n  \"rootPath\": 5\n}",
       "invalid type: integer `5`, expected a string at line 2 column 15"},
      {"container where text expected", R"({"rootPath":[1]})",
       "invalid type: sequence, expected a string at line 1 column 12"},
      {"missing field after the object", R"({"rootPath":"r","contentHash":"h","totalSize":0})",
       "missing field `files` at line 1 column 48"},
      {"array short", R"(["r","h",0])",
       "invalid length 3, expected struct SkillManifest with 4 elements at line 1 column 11"},
      {"array long", R"(["r","h",0,[],1])",
       "invalid length 5, expected fewer elements in array at line 1 column 16"},
      {"empty text", "", "EOF while parsing a value at line 1 column 0"},
      {"byte order mark", "\xEF\xBB\xBF" + base, "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stored_outcome(c.text), c.want);
  }
  // Unbounded nesting is refused, not followed.
  EXPECT_FALSE(parse_skill_manifest(std::string(100000, '[')).has_value());
}

}  // namespace
}  // namespace velmor::records
