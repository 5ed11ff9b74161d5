// The schema a fresh database ends with after every migration: tables, columns, defaults,
// primary keys, indexes, foreign keys, CHECKs and the cascades on deleting a library skill.
#include "db/migrations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/expected_schema.h"
#include "db/migration_runner.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::expected_schema;
using testing::rows;
using testing::scalar;
using testing::TableShape;

// The same notation, read back from the engine.
std::vector<std::string> actual_columns(Connection& connection, const std::string& table) {
  // Each row becomes one string such as `slot INTEGER NN`, with ` pk1` added for the first column
  // of the primary key and ` =` plus the default's SQL text where there is one. `pk` is 0 outside
  // the key and otherwise the 1-based position in it. `notnull` is quoted because it is also an
  // SQL keyword. Ordering by `cid` keeps the order of the table, which the comparison then checks
  // too.
  return rows(connection,
              "SELECT name || ' ' || type || CASE WHEN \"notnull\" THEN ' NN' ELSE '' END || "
              "CASE WHEN pk > 0 THEN ' pk' || pk ELSE '' END || "
              "CASE WHEN dflt_value IS NULL THEN '' ELSE ' =' || dflt_value END "
              "FROM pragma_table_info('" +
                  table + "') ORDER BY cid");
}

// Builds strings like `unique partial name: a, b desc`. An index made by CREATE INDEX (origin `c`)
// goes by its own name, while those behind a UNIQUE or PRIMARY KEY clause show their origin, `u`
// or `pk`, since SQLite generates their names. `key = 1` drops the extra columns SQLite appends to
// reach the row, and the inner ORDER BY feeds the columns to group_concat in key order.
std::vector<std::string> actual_indexes(Connection& connection, const std::string& table) {
  std::vector<std::string> indexes =
      rows(connection,
           "SELECT CASE WHEN i.\"unique\" THEN 'unique ' ELSE '' END || "
           "CASE WHEN i.partial THEN 'partial ' ELSE '' END || "
           "CASE i.origin WHEN 'c' THEN i.name ELSE i.origin END || ': ' || "
           "(SELECT group_concat(x.name || CASE WHEN x.\"desc\" THEN ' desc' ELSE '' END, ', ') "
           " FROM (SELECT name, \"desc\" FROM pragma_index_xinfo(i.name) WHERE key = 1 ORDER BY "
           "seqno) x) "
           "FROM pragma_index_list('" +
               table + "') i");
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

// Gives one string per referencing column, such as `library_skill_id -> library_skills(id)
// CASCADE`. The delete action is part of the text, so a change from CASCADE to SET NULL shows up
// as a difference; the update action is not read.
std::vector<std::string> actual_foreign_keys(Connection& connection, const std::string& table) {
  std::vector<std::string> keys =
      rows(connection,
           "SELECT \"from\" || ' -> ' || \"table\" || '(' || \"to\" || ') ' || on_delete "
           "FROM pragma_foreign_key_list('" +
               table + "')");
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Takes its argument by value, so the caller's vector keeps its order and stays usable after the
// call.
std::vector<std::string> sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own temporary home
// and newly migrated database. Rows inserted by one test are never seen by another.
class FreshSchemaTest : public ::testing::Test {
 protected:
  // SQLite keeps foreign key enforcement as a per-connection setting, so it is switched on here
  // instead of relying on the schema. Without it the cascade and unknown-skill checks could not
  // hold. A failed ASSERT in SetUp keeps the test body from running on a half-built schema.
  void SetUp() override {
    ASSERT_TRUE(connection_.execute_batch("PRAGMA foreign_keys=ON;"));
    auto migrated = run_migrations(connection_);
    ASSERT_TRUE(migrated) << migrated.error().text;
  }
  // Runs `sql` and returns "ok" or the engine's text.
  std::string attempt(const std::string& sql) {
    // A refusal comes back as text and is not asserted here, because many callers expect the
    // statement to fail and compare the message.
    auto outcome = connection_.execute_batch(sql);
    return outcome ? "ok" : outcome.error().text;
  }

  // Must stay declared before `connection_`: members are initialised in declaration order, and the
  // database path is taken from this one. Destruction runs the other way, so the connection goes
  // before the directory.
  velmor::testing::TempHome home_;
  Connection connection_ = testing::open_scratch(home_.root() / "velmor.db");
};

TEST_F(FreshSchemaTest, TablesAreExactlyTheWorkingAndDormantOnesWithoutViewsOrTriggers) {
  // SQLite creates `sqlite_sequence` itself once a table uses AUTOINCREMENT, and it is listed in
  // sqlite_master like an ordinary table, so it has to be added to the described ones.
  std::vector<std::string> expected = {"sqlite_sequence"};
  for (const TableShape& table : expected_schema()) expected.push_back(table.name);
  // The query sorts by name with SQLite's default bytewise collation, which agrees with std::sort
  // on std::string.
  EXPECT_EQ(rows(connection_, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            sorted(expected));
  // Pins the total to 33, including `sqlite_sequence`, so the description must hold 32 tables.
  // Dropping a table from both the migrations and the description would pass the comparison above
  // but fail here. Adding a table means changing this sum as well.
  EXPECT_EQ(expected.size(), 11u + 20u + 2u);
  EXPECT_EQ(
      scalar(connection_, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"),
      "0");
}

// Columns are compared in order, whereas indexes and foreign keys are compared as sorted lists. A
// column added in the middle of the description but at the end of the real table is therefore a
// failure.
TEST_F(FreshSchemaTest, EveryTableHasItsColumnsIndexesAndForeignKeys) {
  for (const TableShape& table : expected_schema()) {
    // Adds the table name to each failure below; the EXPECT calls let the loop go on, so one run
    // reports the differences of all the tables.
    SCOPED_TRACE(table.name);
    EXPECT_EQ(actual_columns(connection_, table.name), table.columns);
    EXPECT_EQ(actual_indexes(connection_, table.name), sorted(table.indexes));
    EXPECT_EQ(actual_foreign_keys(connection_, table.name), sorted(table.foreign_keys));
  }
}

// Starts from the whole database instead of table by table: the names of the explicitly created
// indexes in sqlite_master must equal the names found in the descriptions.
TEST_F(FreshSchemaTest, NoIndexOutsideTheDescribedOnes) {
  std::vector<std::string> expected;
  for (const TableShape& table : expected_schema()) {
    for (const std::string& index : table.indexes) {
      // Cuts the name out of a description: `unique partial some_index: a, b` gives the head
      // `unique partial some_index` and then `some_index`. For a head without a space, rfind
      // returns npos, and npos + 1 wraps to 0, so the whole head is taken.
      const std::string head = index.substr(0, index.find(':'));
      const std::string name = head.substr(head.rfind(' ') + 1);
      // `pk` and `u` mark indexes that SQLite made for a key clause. Those have a NULL `sql` in
      // sqlite_master, so the query below leaves them out as well.
      if (name != "pk" && name != "u") expected.push_back(name);
    }
  }
  EXPECT_EQ(rows(connection_,
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                 "NULL ORDER BY name"),
            sorted(expected));
}

TEST_F(FreshSchemaTest, EveryForeignKeyNamesAnExistingTableAndColumn) {
  const auto dangling =
      rows(connection_,
           "SELECT m.name || '.' || f.\"from\" || ' -> ' || f.\"table\" || '.' || f.\"to\" "
           "FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
           "WHERE m.type = 'table' AND NOT EXISTS ("
           "  SELECT 1 FROM pragma_table_info(f.\"table\") c WHERE c.name = f.\"to\")");
  EXPECT_TRUE(dangling.empty()) << ::testing::PrintToString(dangling);
  // Comparing totals shows that the empty result above did not come from finding no keys at all,
  // and it also counts keys on tables the description does not mention.
  std::size_t described = 0;
  for (const TableShape& table : expected_schema()) described += table.foreign_keys.size();
  EXPECT_EQ(scalar(connection_,
                   "SELECT count(*) FROM sqlite_master m, "
                   "pragma_foreign_key_list(m.name) f WHERE m.type = 'table'"),
            std::to_string(described));
}

// Tries each listed value in an otherwise valid row, so the outcome depends on that value alone.
// The first batch inserts the parent rows `p` and `s` that the cases refer to; foreign keys are
// enforced, so they must come first.
TEST_F(FreshSchemaTest, ChecksAdmitExactlyTheirValues) {
  ASSERT_EQ(attempt("INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) "
                    "VALUES ('p', 'p', 'p', 'h', '{}');"
                    "INSERT INTO skills (id, name, slug) VALUES ('s', 'n', 's');"),
            "ok");
  // `?` stands for the value tried, `#` for a fresh unique id.
  struct Case {
    const char* name;
    const char* sql;
    // Values are SQL literals, quotes included, which lets the same list hold strings, numbers and
    // a bare NULL.
    std::vector<const char*> admitted;
    // Includes near misses: `'Author'` differs from the admitted `'author'` only in case, and 0
    // and 5 sit just outside the slots 1 to 4.
    std::vector<const char*> refused;
  } cases[] = {
      {"icon_source",
       "INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json, "
       "icon_source) VALUES ('#', 's', '#', 'h', '{}', ?)",
       {"'author'", "'auto_system'", "'custom'", "NULL"},
       {"'system'", "'Author'"}},
      {"tag slot",
       "INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) "
       "VALUES ('p', 't', ?)",
       {"1", "2", "3", "4"},
       {"0", "5"}},
      {"deployment mode",
       "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
       "agent_instance_id, tool_type, mode, deployed_hash) "
       "VALUES ('#', 'p', '#', 'agent_global', '#', 't', ?, 'h')",
       {"'copy'", "'symlink'"},
       {"'junction'"}},
      {"deployment health",
       "INSERT INTO skill_deployments (id, library_skill_id, target_path, "
       "scope, agent_instance_id, tool_type, mode, deployed_hash, "
       "health_status) VALUES ('#', 'p', '#', 'agent_global', '#', 't', "
       "'copy', 'h', ?)",
       {"'ok'", "'behind'", "'locally_modified'", "'diverged'", "'link_broken'", "'link_replaced'",
        "'target_missing'"},
       {"'missing'"}},
      {"deployment scope",
       "INSERT INTO skill_deployments (id, library_skill_id, target_path, "
       "scope, project_root, mode, deployed_hash) "
       "VALUES ('#', 'p', '#', ?, '#', 'copy', 'h')",
       {"'project'"},
       {"'global'"}},
      {"workspace type",
       "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, "
       "cloud_skill_id, workspace_id, workspace_type, base_version, base_hash, "
       "latest_cloud_version, latest_cloud_hash) "
       "VALUES ('#', 'u', '#', 'w', ?, 'v', 'h', 'v', 'h')",
       {"'personal'", "'team'", "'creator'"},
       {"'org'", "NULL"}},
      {"journal status",
       "INSERT INTO library_operations (id, operation_type, phase, status) "
       "VALUES ('#', 'op', 'started', ?)",
       {"'pending'", "'completed'", "'failed'", "'conflict'"},
       {"'started'"}},
      {"audit result",
       "INSERT INTO local_audit_events (id, operation, resource_type, result) "
       "VALUES ('#', 'op', 'skill', ?)",
       {"'success'", "'failed'"},
       {"'ok'"}},
      {"snapshot status",
       "INSERT INTO local_download_snapshots (id, skill_path, snapshot_path, "
       "previous_cloud_skill_id, previous_version_id, previous_content_hash, "
       "installed_version_id, installed_content_hash, status) "
       "VALUES ('#', 'p', 's', 'c', 'v', 'h', 'v', 'h', ?)",
       {"'active'", "'rolled_back'", "'expired'"},
       {"'pending'"}},
      {"ignore scope",
       "INSERT INTO ignore_rules (id, scope, pattern) VALUES ('#', ?, 'x')",
       {"'global'", "'device'", "'project'"},
       {"'user'"}},
      {"ignore rule type",
       "INSERT INTO ignore_rules (id, scope, pattern, rule_type) "
       "VALUES ('#', 'global', 'x', ?)",
       {"'ignore'", "'sensitive'"},
       {"'secret'"}},
      {"project source kind",
       "INSERT INTO local_projects (path, name, source_kind) "
       "VALUES ('#', 'n', ?)",
       {"'project'", "'workspace'"},
       {"'folder'"}},
      {"sync job operation",
       "INSERT INTO local_sync_jobs (id, operation, status) "
       "VALUES ('#', ?, 'running')",
       {"'upload'", "'download'", "'delete'", "'config'", "'agent_install'"},
       {"'sync'"}},
      {"sync job status",
       "INSERT INTO local_sync_jobs (id, operation, status) "
       "VALUES ('#', 'upload', ?)",
       {"'waiting_network'", "'waiting_login'", "'waiting_confirmation'", "'running'", "'conflict'",
        "'retryable_failure'", "'permanent_failure'", "'completed'", "'cancelled'"},
       {"'pending'"}},
      {"skill source type",
       "INSERT INTO skill_sources (id, skill_id, source_type) "
       "VALUES ('#', 's', ?)",
       {"'tool'", "'user_created'", "'market'", "'project'"},
       {"'cloud'"}},
      {"old sync job operation",
       "INSERT INTO sync_jobs (id, operation) VALUES ('#', ?)",
       {"'upload'", "'download'", "'delete'"},
       {"'config'"}},
  };
  // Shared by all cases and never reset, because several of them insert into the same table and
  // their rows stay there.
  int serial = 0;
  for (const Case& c : cases) {
    // Turns a template into a statement. With serial 0 and `'author'`, the icon_source case ends
    // in `VALUES ('id0', 's', 'id0', 'h', '{}', 'author')`. All `#` marks in one statement get the
    // same id; the next call uses `id1`.
    auto statement = [&](const char* value) {
      std::string sql = c.sql;
      // Ends because the replacement text holds no `#`. A template without the mark, like the tag
      // slot one, passes through unchanged.
      for (std::size_t at; (at = sql.find('#')) != std::string::npos;) {
        sql.replace(at, 1, "id" + std::to_string(serial));
      }
      // Each template needs exactly one `?`: only the first is replaced, and with none the
      // position would be npos and replace would throw std::out_of_range.
      sql.replace(sql.find('?'), 1, value);
      ++serial;
      return sql + ";";
    };
    // Admitted rows are really inserted and remain, so they must not collide with each other. The
    // tag slot case has no `#` and relies on its four slots being different.
    for (const char* value : c.admitted) {
      SCOPED_TRACE(std::string(c.name) + " admits " + value);
      EXPECT_EQ(attempt(statement(value)), "ok");
    }
    for (const char* value : c.refused) {
      SCOPED_TRACE(std::string(c.name) + " refuses " + value);
      const std::string outcome = attempt(statement(value));
      // NOT NULL counts as a refusal because NULL is among the refused workspace types. A UNIQUE
      // or FOREIGN KEY failure does not count: it would mean the row was rejected for something
      // other than the value tried.
      EXPECT_TRUE(outcome.starts_with("CHECK constraint failed") ||
                  outcome.starts_with("NOT NULL constraint failed"))
          << outcome;
    }
  }
}

// An `agent_global` row needs an instance and a tool and may carry no project fields. A `project`
// row needs a root, must be a copy and may not name an instance, while its project id is optional.
// Two skills are inserted so that the unique keys can be tried with the same and with a different
// skill.
TEST_F(FreshSchemaTest, DeploymentRowsFollowTheScopeRules) {
  ASSERT_EQ(attempt("INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) "
                    "VALUES ('p', 'p', 'p', 'h', '{}'), ('q', 'q', 'q', 'h', '{}');"),
            "ok");
  // The values in each case follow this column order, with NULL written out for the fields a scope
  // leaves empty.
  const std::string head =
      "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, agent_instance_id, "
      "tool_type, project_id, project_root, mode, deployed_hash) VALUES ";
  struct Case {
    const char* name;
    const char* values;
    const char* outcome;  // "ok" or the start of the engine's text
  } cases[] = {
      {"agent row",
       "('a1', 'p', '/t/a1', 'agent_global', 'i1', 'claude', NULL, NULL, 'symlink', 'h')", "ok"},
      {"agent row without instance",
       "('a2', 'p', '/t/a2', 'agent_global', NULL, 'claude', NULL, NULL, 'copy', 'h')",
       "CHECK constraint failed"},
      {"agent row without tool",
       "('a3', 'p', '/t/a3', 'agent_global', 'i3', NULL, NULL, NULL, 'copy', 'h')",
       "CHECK constraint failed"},
      {"agent row with a project root",
       "('a4', 'p', '/t/a4', 'agent_global', 'i4', 'claude', NULL, '/proj', 'copy', 'h')",
       "CHECK constraint failed"},
      {"agent row with a project id",
       "('a5', 'p', '/t/a5', 'agent_global', 'i5', 'claude', 'pid', NULL, 'copy', 'h')",
       "CHECK constraint failed"},
      {"second agent deployment for one instance",
       "('a6', 'p', '/t/a6', 'agent_global', 'i1', 'codex', NULL, NULL, 'copy', 'h')",
       "UNIQUE constraint failed"},
      {"same instance, other skill",
       "('a7', 'q', '/t/a7', 'agent_global', 'i1', 'claude', NULL, NULL, 'copy', 'h')", "ok"},
      {"project row, project id free",
       "('p1', 'p', '/proj/x', 'project', NULL, NULL, 'pid', '/proj', 'copy', 'h')", "ok"},
      {"project row without project id",
       "('p2', 'q', '/proj/y', 'project', NULL, NULL, NULL, '/proj', 'copy', 'h')", "ok"},
      {"project row as link",
       "('p3', 'p', '/other/x', 'project', NULL, NULL, NULL, '/other', 'symlink', 'h')",
       "CHECK constraint failed"},
      {"project row without root",
       "('p4', 'p', '/other/y', 'project', NULL, NULL, NULL, NULL, 'copy', 'h')",
       "CHECK constraint failed"},
      {"project row with an instance",
       "('p5', 'p', '/other/z', 'project', 'i9', NULL, NULL, '/other', 'copy', 'h')",
       "CHECK constraint failed"},
      {"second deployment into one project root",
       "('p6', 'p', '/proj/z', 'project', NULL, NULL, NULL, '/proj', 'copy', 'h')",
       "UNIQUE constraint failed"},
      {"project deployment beside the agent one",
       "('p7', 'p', '/third/x', 'project', NULL, NULL, NULL, '/third', 'copy', 'h')", "ok"},
      {"occupied target path",
       "('t1', 'q', '/t/a1', 'agent_global', 'i8', 'claude', NULL, NULL, 'copy', 'h')",
       "UNIQUE constraint failed: skill_deployments.target_path"},
      {"unknown skill",
       "('u1', 'nobody', '/t/u1', 'agent_global', 'i1', 'claude', NULL, NULL, 'copy', 'h')",
       "FOREIGN KEY constraint failed"},
  };
  // Order matters, since accepted rows stay and later cases collide with them. `a6` repeats skill
  // `p` on instance `i1` from `a1`, with another tool to show that the tool does not widen the
  // key. `p6` repeats `p` in `/proj` from `p1`. `t1` uses another skill and instance, so that only
  // the path `/t/a1` clashes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = attempt(head + c.values + ";");
    // A prefix is enough because the engine appends details to its message. The occupied path case
    // spells out the column, so a clash on another key would not satisfy it.
    EXPECT_TRUE(outcome.starts_with(c.outcome)) << outcome;
  }
}

// Shows which columns make a key: `rel_path` is unique but `slug` is not, a skill holds one tag
// per slot, and an owner can link a cloud skill once.
TEST_F(FreshSchemaTest, UniqueKeysOfSkillsTagsAndAttributions) {
  struct Case {
    const char* name;
    const char* sql;
    const char* outcome;
  } cases[] = {
      {"skill",
       "INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) VALUES ('a', "
       "'demo', 'demo', 'h', '{}')",
       "ok"},
      {"same slug in a group folder",
       "INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) VALUES ('b', "
       "'demo', 'group/demo', 'h', '{}')",
       "ok"},
      {"same rel_path",
       "INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) VALUES ('c', "
       "'other', 'demo', 'h', '{}')",
       "UNIQUE constraint failed: library_skills.rel_path"},
      {"tag",
       "INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES ('a', 'x', 1)",
       "ok"},
      {"same slot again",
       "INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES ('a', 'y', 1)",
       "UNIQUE constraint failed"},
      {"attribution",
       "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
       "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
       "latest_cloud_hash) VALUES ('a', 'u1', 'cloud', 'w', 'personal', 'v', 'h', 'v', 'h')",
       "ok"},
      {"same owner links the cloud skill again",
       "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
       "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
       "latest_cloud_hash) VALUES ('b', 'u1', 'cloud', 'w', 'team', 'v', 'h', 'v', 'h')",
       "UNIQUE constraint failed"},
      {"another owner links the same cloud skill",
       "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
       "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
       "latest_cloud_hash) VALUES ('b', 'u2', 'cloud', 'w', 'creator', 'v', 'h', 'v', 'h')",
       "ok"},
      {"attribution without a library skill",
       "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
       "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
       "latest_cloud_hash) VALUES ('gone', 'u3', 'c2', 'w', 'team', 'v', 'h', 'v', 'h')",
       "ok"},
  };
  // The cases build on each other: the tag and the first attribution use skill `a`. Skill `b` is
  // refused for owner `u1`, who already links `cloud` through `a`, and then accepted for `u2`. The
  // last case names a skill that does not exist and still succeeds, as attributions have no
  // foreign key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = attempt(std::string(c.sql) + ";");
    EXPECT_TRUE(outcome.starts_with(c.outcome)) << outcome;
  }
}

// Each cascading or nulling table gets rows for both `gone` and `stays`, so the test catches a
// delete that removes too much as well as one that removes too little.
TEST_F(FreshSchemaTest, DeletingALibrarySkillCascadesAsDescribed) {
  ASSERT_EQ(
      attempt("INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) VALUES "
              "('gone', 'g', 'g', 'h', '{}'), ('stays', 's', 's', 'h', '{}');"
              "INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES "
              "('gone', 'a', 1), ('gone', 'b', 2), ('stays', 'a', 1);"
              "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
              "agent_instance_id, tool_type, mode, deployed_hash) VALUES "
              "('d1', 'gone', '/t/1', 'agent_global', 'i', 't', 'copy', 'h'), "
              "('d2', 'stays', '/t/2', 'agent_global', 'i', 't', 'copy', 'h');"
              "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
              "project_root, mode, deployed_hash) VALUES "
              "('d3', 'gone', '/p/g', 'project', '/p', 'copy', 'h');"
              "INSERT INTO library_operations (id, operation_type, phase, status, "
              "library_skill_id) VALUES ('o1', 'deploy', 'started', 'pending', 'gone'), "
              "('o2', 'deploy', 'started', 'pending', 'stays');"
              "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, "
              "cloud_skill_id, workspace_id, workspace_type, base_version, base_hash, "
              "latest_cloud_version, latest_cloud_hash) VALUES "
              "('gone', 'u', 'c', 'w', 'team', 'v', 'h', 'v', 'h');"),
      "ok");
  // One statement on the parent table; whatever changes in the tables checked below is done by the
  // foreign key actions.
  ASSERT_EQ(attempt("DELETE FROM library_skills WHERE id = 'gone';"), "ok");
  EXPECT_EQ(rows(connection_, "SELECT library_skill_id || ':' || tag_slug FROM library_skill_tags"),
            std::vector<std::string>{"stays:a"});
  // Both kinds of deployment of the deleted skill go, the agent row `d1` and the project row `d3`.
  EXPECT_EQ(rows(connection_, "SELECT id FROM skill_deployments ORDER BY id"),
            std::vector<std::string>{"d2"});
  // Operations outlive their skill: the key sets the reference to NULL and keeps the row. ifnull
  // is needed because joining text with NULL gives NULL in SQL, which would hide the id too.
  EXPECT_EQ(rows(connection_,
                 "SELECT id || '=' || ifnull(library_skill_id, 'NULL') FROM "
                 "library_operations ORDER BY id"),
            (std::vector<std::string>{"o1=NULL", "o2=stays"}));
  // Attributions have no foreign key: the row function removes them explicitly.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM library_skill_attributions"), "1");
  EXPECT_TRUE(rows(connection_, "PRAGMA foreign_key_check").empty());
}

// The inserts leave out the title, the times, the health state and the metadata, so the values
// read back below come from the column defaults.
TEST_F(FreshSchemaTest, ColumnDefaultsFillTimesAndStates) {
  ASSERT_EQ(attempt("INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) "
                    "VALUES ('p', 'p', 'p', 'h', '{}');"
                    "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
                    "agent_instance_id, tool_type, mode, deployed_hash) "
                    "VALUES ('d', 'p', '/t', 'agent_global', 'i', 't', 'copy', 'h');"
                    "INSERT INTO local_audit_events (id, operation, resource_type, result) "
                    "VALUES ('e', 'op', 'r', 'success');"),
            "ok");
  // GLOB has to match the whole text, so `2024-01-31 08:15:00` fits, but a `T` between date and
  // time, a fraction or a zone suffix does not. The single quotes belong to the pattern because it
  // is pasted into the SQL.
  const std::string time_glob =
      "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";
  // Columns are joined with `|`, so `|1|1` reads as a blank title followed by two matching times.
  EXPECT_EQ(rows(connection_, "SELECT title, created_at GLOB " + time_glob + ", updated_at GLOB " +
                                  time_glob + " FROM library_skills"),
            std::vector<std::string>{"|1|1"});
  // A new deployment counts as `ok` and as checked at the time of the insert, without the caller
  // setting either.
  EXPECT_EQ(rows(connection_, "SELECT health_status, last_checked_at GLOB " + time_glob +
                                  " FROM skill_deployments"),
            std::vector<std::string>{"ok|1"});
  EXPECT_EQ(rows(connection_, "SELECT metadata_json FROM local_audit_events"),
            std::vector<std::string>{"{}"});
}

}  // namespace
}  // namespace velmor::db
