// Shared pieces of the row-function tests.
#include "db/rows_fixture.h"

#include <fmt/format.h>

#include <regex>

#include "db/db.h"
#include "db/db_test_support.h"

namespace velmor::db::testing {

// Gives each test its own opened database and supplies the rows, records and text dumps the row
// tests are built from. SetUp has to succeed before any other fixture method runs, because db()
// dereferences the optional connection filled here. The add methods and the two readers share that
// connection, while the free builders only fill records in memory and leave inserting them to the
// test.
void RowsTest::SetUp() {
  auto opened = open_database(home_.root());
  ASSERT_TRUE(opened) << opened.error().text;
  connection_.emplace(std::move(*opened));
}

void RowsTest::add_skill_row(std::string_view id, std::string_view rel_path,
                             std::string_view created_at) {
  // The slug is what follows the last slash: "team/demo" has its slash at 4 and gives "demo",
  // while "demo" has none and is used whole.
  const auto slash = rel_path.rfind('/');
  const std::string_view slug =
      slash == std::string_view::npos ? rel_path : rel_path.substr(slash + 1);
  // Four bound values fill eight columns: the slug doubles as the title, created_at as updated_at,
  // and id "s1" also yields the content hash "hash-s1".
  auto inserted = db().execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
      "created_at, updated_at) VALUES (?1, ?2, ?3, ?2, 'hash-' || ?1, '{}', ?4, ?4)",
      id, slug, rel_path, created_at);
  ASSERT_TRUE(inserted) << inserted.error().text;
}

void RowsTest::add_attribution_row(std::string_view skill_id, std::string_view owner,
                                   std::string_view cloud_skill_id, std::string_view workspace_id,
                                   std::string_view created_at) {
  // The base version and hash (v1, h1) differ from the latest cloud ones (v2, h2), so a test can
  // tell from a value which pair a column came from.
  auto inserted = db().execute(
      "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
      "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
      "latest_cloud_hash, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, 'team', 'v1', 'h1', 'v2', 'h2', ?5, ?5)",
      skill_id, owner, cloud_skill_id, workspace_id, created_at);
  ASSERT_TRUE(inserted) << inserted.error().text;
}

std::vector<std::string> RowsTest::all_rows() {
  std::vector<std::string> dump;
  // The fixed table order and the rowid order make two dumps comparable line by line. The table
  // name in front of each line keeps equal rows of different tables apart.
  for (std::string_view table : {"library_skills", "library_skill_tags", "skill_deployments",
                                 "library_skill_attributions", "library_operations"}) {
    for (std::string& line : rows(db(), fmt::format("SELECT * FROM {} ORDER BY rowid", table))) {
      dump.push_back(fmt::format("{}: {}", table, line));
    }
  }
  return dump;
}

std::string RowsTest::column(std::string_view table, std::string_view column,
                             std::string_view key_column, std::string_view key) {
  // The names are the tests' own constants; only the key is a value.
  auto value = db().query_row(
      fmt::format("SELECT {} FROM {} WHERE {} = ?1", column, table, key_column),
      [](const Row& row) -> Result<std::string> {
        // NULL is tested first, then text, then integer, so a stored integer 3 comes back as "3".
        // Other types end in the error of the integer read.
        if (row.is_null(0)) return std::string("NULL");
        if (auto text = row.text(0)) return *text;
        auto number = row.integer(0);
        if (!number) return fail(number.error());
        return std::to_string(*number);
      },
      key);
  // A failed query is returned as text, so the test's comparison fails and shows the reason.
  if (!value) return "error: " + value.error().text;
  return *value;
}

records::LibrarySkillRecord skill_record(std::string id, std::string rel_path) {
  records::LibrarySkillRecord record;
  const auto slash = rel_path.rfind('/');
  // This has to read rel_path before it is moved below. For the same reason the title and hash are
  // built from the record's members, not from the parameters.
  record.slug = slash == std::string::npos ? rel_path : rel_path.substr(slash + 1);
  record.id = std::move(id);
  record.rel_path = std::move(rel_path);
  record.title = "Title of " + record.slug;
  record.content_hash = "hash-" + record.id;
  record.manifest_json = R"({"files":[]})";
  record.created_at = std::string(kInsertTime);
  record.updated_at = std::string(kInsertTime);
  return record;
}

records::DeploymentRecord agent_deployment(std::string id, std::string skill_id, std::string target_path,
                                  std::string agent_instance_id) {
  records::DeploymentRecord record;
  record.id = std::move(id);
  record.library_skill_id = std::move(skill_id);
  record.target_path = std::move(target_path);
  record.scope = records::DeploymentScope::AgentGlobal;
  record.agent_instance_id = std::move(agent_instance_id);
  record.tool_type = "claude-code";
  record.mode = records::DeploymentMode::Symlink;
  record.deployed_hash = "deployed-hash";
  record.health_status = records::DeploymentHealth::Ok;
  record.last_checked_at = std::string(kInsertTime);
  record.created_at = std::string(kInsertTime);
  record.updated_at = std::string(kInsertTime);
  return record;
}

records::DeploymentRecord project_deployment(std::string id, std::string skill_id, std::string target_path,
                                    std::string project_root) {
  // Starts from the agent record and then clears the agent-only fields, so the "unused" instance
  // id never reaches the caller.
  records::DeploymentRecord record =
      agent_deployment(std::move(id), std::move(skill_id), std::move(target_path), "unused");
  record.scope = records::DeploymentScope::Project;
  record.agent_instance_id.reset();
  record.tool_type.reset();
  // Built before project_root is moved from; a root of "/p" gives "project-/p".
  record.project_id = "project-" + project_root;
  record.project_root = std::move(project_root);
  record.mode = records::DeploymentMode::Copy;
  return record;
}

bool is_engine_time(std::string_view text) {
  // The whole text has to match, so the "T" and offset of kInsertTime are rejected. Only the shape
  // is checked, not whether month or hour is in range.
  static const std::regex kForm(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  return std::regex_match(text.begin(), text.end(), kForm);
}

}  // namespace velmor::db::testing
