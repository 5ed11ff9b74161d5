// The scan records' JSON: results and scan state written, scan sources read.
#include "records/scan_records.h"

#include <gtest/gtest.h>

#include "records/arg_test_support.h"
#include "records/stored_json.h"

namespace velmor::records {
namespace {

using testing::invalid_args;
using testing::OutcomeCase;

// Compares written scan results and scan state with literal JSON, where key order counts and an
// empty optional is still written, as null. The state's two members are also read back one at a
// time from their own texts. Scan sources go the other way: a table feeds argument payloads to the
// reader and compares either ok with the value written again or the full error text. The last
// check reads the same sources as an optional argument, for which absence is no error.
TEST(ScanRecordsTest, WritesAnEmptyScan) {
  EXPECT_EQ(to_json(ScanResult{}), R"({"agents":[],"skills":[],"issues":[]})");
}

TEST(ScanRecordsTest, WritesAgentsWithTheirDetectionSources) {
  // The two agents complement each other: version and configDir are empty here and set in the
  // second, and binaryPath the other way round. The values are given by position, so swapping two
  // text members of the record would misplace them without a compile error, and the JSON
  // comparison would show it.
  AgentInstance cli_only{"claude-code:/usr/bin/claude",
                         "claude-code",
                         std::nullopt,
                         "claude",
                         {},
                         std::nullopt,
                         "/usr/bin/claude",
                         {DetectionSource::cli()}};
  // The second agent also has two detection sources, of which the one in an IDE carries an extra
  // ide key while the desktop one has its kind alone.
  AgentInstance everywhere{"cursor",
                           "cursor",
                           "1.2.3",
                           "cursor",
                           {"/h/.cursor/skills", "/p"},
                           "/h/.cursor",
                           std::nullopt,
                           {DetectionSource::desktop(), DetectionSource::in_ide("VS Code")}};
  ScanResult result;
  result.agents = {cli_only, everywhere};
  EXPECT_EQ(to_json(result),
            R"({"agents":[{"instanceId":"claude-code:/usr/bin/claude","toolType":"claude-code",)"
            R"("version":null,"adapter":"claude","skillDirs":[],"configDir":null,)"
            R"("binaryPath":"/usr/bin/claude","detectionSources":[{"kind":"cli"}]},)"
            R"({"instanceId":"cursor","toolType":"cursor","version":"1.2.3","adapter":"cursor",)"
            R"("skillDirs":["/h/.cursor/skills","/p"],"configDir":"/h/.cursor","binaryPath":null,)"
            R"("detectionSources":[{"kind":"desktop"},{"kind":"ide","ide":"VS Code"}]}],)"
            R"("skills":[],"issues":[]})");
}

TEST(ScanRecordsTest, WritesSkillsAndIssuesWithEveryKey) {
  // Sets just three members. The source isn't set, so the expected tool_installed is the record's
  // default, and the remaining members must come out as null and not be left out.
  ScannedSkill bare;
  bare.name = "pdf";
  bare.path = "/h/.claude/skills/pdf";
  bare.agent_tool_type = "claude-code";
  // The copy has to follow the three assignments above, because full takes its name, path and
  // agent type from bare.
  ScannedSkill full = bare;
  full.slug = "pdf";
  full.icon = "📄";
  full.content_hash = "c1";
  full.directory_hash = "d1";
  full.version = "1.0";
  // The line break must come out as the two characters \n, while the icon and the Chinese issue
  // message are written as they are, without escapes.
  full.description = "line\nbreak";
  full.source = ScannedSkillSource::Project;
  full.project_root = "/work/p";
  full.foreign_store = "/store/pdf";
  full.library_link = "/h/.agents/skills/pdf";
  full.created_at = 1714558830000;
  // Zero is a value of its own here and must be written as 0, not as null like an empty time.
  full.modified_at = 0;
  ScanResult result;
  result.skills = {bare, full};
  result.issues = {ScanIssue{"/h/x", "permission_denied", "无法读取目录"}};
  EXPECT_EQ(to_json(result),
            R"({"agents":[],"skills":[{"name":"pdf","path":"/h/.claude/skills/pdf","slug":null,)"
            R"("icon":null,"agentToolType":"claude-code","contentHash":null,"directoryHash":null,)"
            R"("version":null,"description":null,"source":"tool_installed","projectRoot":null,)"
            R"("foreignStore":null,"libraryLink":null,"createdAt":null,"modifiedAt":null},)"
            R"({"name":"pdf","path":"/h/.claude/skills/pdf","slug":"pdf","icon":"📄",)"
            R"("agentToolType":"claude-code","contentHash":"c1","directoryHash":"d1",)"
            R"("version":"1.0","description":"line\nbreak","source":"project",)"
            R"("projectRoot":"/work/p","foreignStore":"/store/pdf",)"
            R"("libraryLink":"/h/.agents/skills/pdf","createdAt":1714558830000,"modifiedAt":0}],)"
            R"("issues":[{"path":"/h/x","code":"permission_denied","message":"无法读取目录"}]})");
}

TEST(ScanRecordsTest, WritesAndReadsTheScanState) {
  EXPECT_EQ(to_json(SkillScanState{}), R"({"firstSeen":{},"lastScanPaths":[]})");
  // The entry for /b is given first but /a is written first, as the map orders its keys. The value
  // -5 shows that times may be negative.
  SkillScanState state{{{"/b", -5}, {"/a", 1714558830123}}, {"/a", "/b"}};
  EXPECT_EQ(to_json(state),
            R"({"firstSeen":{"/a":1714558830123,"/b":-5},"lastScanPaths":["/a","/b"]})");
  // Each member is stored as its own text and read back from it.
  using FirstSeen = std::map<std::string, int64_t>;
  const auto first_seen = parse_stored_json<FirstSeen>(to_json(state.first_seen));
  // Stops the test on a failed read, as the next line would otherwise dereference a missing value.
  ASSERT_TRUE(first_seen.has_value()) << first_seen.error().text;
  EXPECT_EQ(*first_seen, state.first_seen);
  const auto paths = parse_stored_json<std::vector<std::string>>(to_json(state.last_scan_paths));
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(*paths, state.last_scan_paths);
  // The reported column 9 is the closing quote of "x", the last byte of the wrong value.
  EXPECT_EQ(parse_stored_json<FirstSeen>(R"({"/a":"x"})").error().text,
            R"(invalid type: string "x", expected i64 at line 1 column 9)");
}

TEST(ScanRecordsTest, ReadsScanSources) {
  constexpr std::string_view kWatch = "configure_scan_watcher";
  // Rows give just the inner reason, and this adds the command and key. A failure inside an
  // element gets no index, so a bad second source reads the same as a bad first one.
  const auto cause = [&](std::string_view text) { return invalid_args(kWatch, "sources", text); };
  // The one source to which the accepted spellings come down: object or array form, kind as text
  // or as a single-key object, with or without extra keys.
  const std::string one = R"(ok [{"path":"/p","kind":"project"}])";
  // Wrong values and missing fields are reported in different orders. With both values wrong, kind
  // is named because its key sorts first; with both keys missing, path is named, which also comes
  // first in the array form. The array form needs exactly two elements: fewer name the record and
  // its count, more give the shorter text about extra elements.
  const OutcomeCase cases[] = {
      {"object", R"({"sources":[{"path":"/p","kind":"project"}]})", one},
      {"single key kind", R"({"sources":[{"path":"/p","kind":{"project":null}}]})", one},
      {"array form", R"({"sources":[["/p","project"]]})", one},
      {"extra key", R"({"sources":[{"kind":"project","path":"/p","label":{"x":[1]}}]})", one},
      {"repeated path keeps last", R"({"sources":[{"path":"/q","kind":"project","path":"/p"}]})",
       one},
      {"empty", R"({"sources":[]})", "ok []"},
      {"array of one", R"({"sources":[["/p"]]})",
       cause("invalid length 1, expected struct ScanSource with 2 elements")},
      {"array of none", R"({"sources":[[]]})",
       cause("invalid length 0, expected struct ScanSource with 2 elements")},
      {"array of three", R"({"sources":[["/p","project",null]]})",
       cause("invalid length 3, expected fewer elements in array")},
      {"kind missing", R"({"sources":[{"path":"/p"}]})", cause("missing field `kind`")},
      {"both missing", R"({"sources":[{}]})", cause("missing field `path`")},
      {"kind case", R"({"sources":[{"path":"/p","kind":"Project"}]})",
       cause("unknown variant `Project`, expected `project`")},
      // kind sorts before path, so the bad kind is reported although path is bad too.
      {"byte order decides", R"({"sources":[{"path":1,"kind":"folder"}]})",
       cause("unknown variant `folder`, expected `project`")},
      {"element null", R"({"sources":[null]})",
       cause("invalid type: null, expected struct ScanSource")},
      {"element text", R"({"sources":["/p"]})",
       cause(R"(invalid type: string "/p", expected struct ScanSource)")},
      {"not an array", R"({"sources":{"path":"/p","kind":"project"}})",
       cause("invalid type: map, expected a sequence")},
      {"second element fails", R"({"sources":[["/p","project"],{"path":2,"kind":"project"}]})",
       cause("invalid type: integer `2`, expected a string")},
      {"absent", R"({})", testing::missing_key(kWatch, "sources")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::required_outcome<std::vector<ScanSource>>(kWatch, c.payload, "sources"),
              c.want);
  }
  // For the scan itself the sources are optional: absent and null read alike.
  for (const char* payload : {"{}", R"({"sources":null})"}) {
    SCOPED_TRACE(payload);
    // The watcher command refuses an absent key, but here it must give no value at all, which is
    // written as null and differs from the empty list "ok []".
    EXPECT_EQ(testing::optional_outcome<std::vector<ScanSource>>("scan_agents", payload, "sources"),
              "ok null");
  }
}

}  // namespace
}  // namespace velmor::records
