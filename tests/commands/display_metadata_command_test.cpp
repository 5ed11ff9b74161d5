// set_library_skill_display_metadata through the headless host: the stored overrides and tags as
// the library record shows them, refusals that change nothing, and the argument errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/db_test_support.h"
#include "db/library_skill_rows.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

// Runs the command in a separate host process while the test keeps its own connection to the same
// database, so what the command stored is checked by reading the rows and not by trusting its
// answer. SetUp lays out the skill folder, the database and one row, and starts the host last so
// that it finds all three. Members are destroyed in reverse order: host, connection, then the temp
// home.
class DisplayMetadataCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(home.app_data());
    // A space skill whose folder is missing would be dropped at start-up.
    testing::write_file(home.home() / ".agents/skills/.spaces/ws/demo/SKILL.md", "# demo");
    auto opened = db::open_database(home.app_data());
    ASSERT_TRUE(opened) << opened.error().text;
    connection.emplace(std::move(*opened));
    // The skill's own title, text and version differ from what the tests send, so a stored
    // override can be told from the skill's own value.
    auto inserted = connection->execute(
        "INSERT INTO library_skills (id, slug, rel_path, title, description, version, "
        "content_hash, manifest_json, created_at, updated_at) VALUES ('s1', 'demo', "
        "'.spaces/ws/demo', 'Own title', 'Own text', '0.1.0', 'h', '{}', "
        "'2024-01-01T00:00:00+00:00', "
        "'2024-01-01T00:00:00+00:00')");
    ASSERT_TRUE(inserted) << inserted.error().text;
    auto env = home.environment();
    // The search path names a folder that this fixture does not create, so the host finds no
    // outside program through it.
    env["PATH"] = (home.root() / "no-programs").string();
    host.emplace(env);
  }
  // Returns the whole answer object, with "id" and either "ok" or "err", so tests can check its
  // shape as well as its value.
  json call(json args) { return host->call("set_library_skill_display_metadata", args); }
  records::LibrarySkillRecord record() {
    auto found = db::library_skill_by_id(*connection, "s1");
    // Two layers are checked: the query can fail, or it can succeed and find no row. EXPECT is
    // used because ASSERT needs a void function; the empty record below then stands in, so nothing
    // absent is dereferenced.
    EXPECT_TRUE(found && *found);
    return found && *found ? **found : records::LibrarySkillRecord{};
  }
  // Puts skills and tags into one list, so a single comparison covers both tables. UNION ALL needs
  // equal column counts: three tag columns and 13 NULLs match the 16 columns of library_skills. A
  // new column there needs one more NULL here.
  std::vector<std::string> snapshot() {
    return db::testing::rows(*connection,
                             "SELECT * FROM library_skills UNION ALL SELECT library_skill_id, "
                             "tag_slug, slot, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                             "NULL, NULL, NULL, NULL, NULL FROM library_skill_tags");
  }

  testing::TempHome home;
  std::optional<db::Connection> connection;
  std::optional<testing::HeadlessProcess> host;
};

TEST_F(DisplayMetadataCommandTest, SetsOverridesAndTagsThatTheRecordShows) {
  // The name and version carry padding on purpose: "  Report Writer  " must be stored trimmed, and
  // " V1.2.3" must lose both the space and the leading V. The tags come back in another order than
  // they are sent.
  const json answer = call({{"librarySkillId", "s1"},
                            {"displayName", "  Report Writer  "},
                            {"displayDescription", "Writes reports."},
                            {"displayVersion", " V1.2.3"},
                            {"tags", {"report-generation", "data-analysis"}}});
  // The id is 1 because this is the first call made to this host.
  EXPECT_EQ(answer, json::parse(R"({"id":1,"ok":null})"));
  records::LibrarySkillRecord shown = record();
  EXPECT_EQ(shown.title, "Report Writer");
  EXPECT_EQ(shown.display_name, "Report Writer");
  EXPECT_EQ(shown.description, "Writes reports.");
  EXPECT_EQ(shown.version, "1.2.3");
  EXPECT_EQ(shown.tags, (std::vector<std::string>{"data-analysis", "report-generation"}));

  // Nulls and blanks keep the overrides; an absent tag list keeps the tags.
  EXPECT_EQ(call({{"librarySkillId", "s1"},
                  {"displayName", nullptr},
                  {"displayDescription", " "},
                  {"tags", nullptr}})["ok"],
            nullptr);
  // Read again, since `shown` is a copy taken before the second call.
  shown = record();
  EXPECT_EQ(shown.title, "Report Writer");
  EXPECT_EQ(shown.description, "Writes reports.");
  EXPECT_EQ(shown.tags, (std::vector<std::string>{"data-analysis", "report-generation"}));
  EXPECT_EQ(host->finish(), 0);
}

// The inputs sit just past a rule. The name has 121 characters where 120 are allowed, "AI-Agent"
// differs from a known tag by case alone, and a missing id gets another text than a null one. The
// "bad version" case also sends a valid name, so it would show a name stored before the version
// was checked.
TEST_F(DisplayMetadataCommandTest, RefusalsAndArgumentErrorsChangeNothing) {
  const std::string command = "set_library_skill_display_metadata";
  struct Case {
    const char* name;
    json args;
    std::string want;
  } cases[] = {
      {"unknown tag",
       {{"librarySkillId", "s1"}, {"tags", {"ai-agent", "AI-Agent"}}},
       "未知标签: AI-Agent"},
      {"two primaries",
       {{"librarySkillId", "s1"}, {"tags", {"ai-agent", "education"}}},
       "一级标签最多选择 1 个"},
      {"bad version",
       {{"librarySkillId", "s1"}, {"displayName", "ok"}, {"displayVersion", "1.2"}},
       "版本号格式错误，请使用 semver 格式（如 1.0.0）：1.2"},
      {"long name",
       {{"librarySkillId", "s1"}, {"displayName", std::string(121, 'x')}},
       "显示名称最长 120 个字符"},
      {"missing id",
       {{"displayName", "x"}},
       "invalid args `librarySkillId` for command `" + command + "`: command " + command +
           " missing required key librarySkillId"},
      {"null id",
       {{"librarySkillId", nullptr}},
       "invalid args `librarySkillId` for command `" + command +
           "`: invalid type: null, expected a string"},
      {"tags not a list",
       {{"librarySkillId", "s1"}, {"tags", "ai-agent"}},
       "invalid args `tags` for command `" + command +
           "`: invalid type: string \"ai-agent\", expected a sequence"},
      {"name not a text",
       {{"librarySkillId", "s1"}, {"displayName", 5}},
       "invalid args `displayName` for command `" + command +
           "`: invalid type: integer `5`, expected a string"},
  };
  // Taken once, before the loop. Each refusal is compared with this first state, so a change
  // cannot hide by becoming the next case's starting point.
  const auto before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json answer = call(c.args);
    EXPECT_EQ(answer["err"], c.want) << answer.dump();
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_EQ(host->finish(), 0);
}

}  // namespace
}  // namespace velmor
