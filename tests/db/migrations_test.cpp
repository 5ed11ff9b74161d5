// The schema a fresh database ends with after every migration: tables, columns, defaults,
// primary keys, indexes, foreign keys, CHECKs and the cascades on deleting a library skill.
#include "db/migrations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/migration_runner.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::rows;
using testing::scalar;

// Expected shape of one table, written as in the schema description:
//   column: "name TYPE [NN] [pkN] [=default]"
//   index:  "[unique ][partial ]<name | pk | u>: col[ desc], ..." (pk and u are the engine's
//           automatic indexes of PRIMARY KEY and UNIQUE)
//   fk:     "from -> table(to) <ON DELETE action>"
struct TableShape {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> indexes;
  std::vector<std::string> foreign_keys;
};

constexpr const char* kNow = "=datetime('now')";

std::string now(const std::string& column) { return column + " TEXT NN " + kNow; }

std::vector<TableShape> expected_schema() {
  return {
      // Working tables.
      {"library_skills",
       {"id TEXT pk1", "slug TEXT NN", "rel_path TEXT NN", "title TEXT NN =''", "description TEXT",
        "version TEXT", "icon TEXT", "icon_blob_ref TEXT", "icon_source TEXT",
        "content_hash TEXT NN", "manifest_json TEXT NN", "display_name TEXT",
        "display_description TEXT", "display_version TEXT", now("created_at"), now("updated_at")},
       {"unique pk: id", "unique u: rel_path", "idx_library_skills_slug: slug"},
       {}},
      {"library_skill_tags",
       {"library_skill_id TEXT NN pk1", "tag_slug TEXT NN", "slot INTEGER NN pk2",
        now("created_at")},
       {"unique pk: library_skill_id, slot", "idx_library_skill_tags_slug: tag_slug"},
       {"library_skill_id -> library_skills(id) CASCADE"}},
      {"skill_deployments",
       {"id TEXT pk1", "library_skill_id TEXT NN", "target_path TEXT NN", "scope TEXT NN",
        "agent_instance_id TEXT", "tool_type TEXT", "project_id TEXT", "project_root TEXT",
        "mode TEXT NN", "deployed_hash TEXT NN", "health_status TEXT NN ='ok'",
        "fallback_reason TEXT", "last_error TEXT", now("last_checked_at"), now("created_at"),
        now("updated_at")},
       {"unique pk: id", "unique u: target_path", "idx_deployments_library: library_skill_id",
        "unique partial idx_deployments_agent: library_skill_id, agent_instance_id",
        "unique partial idx_deployments_project: library_skill_id, project_root"},
       {"library_skill_id -> library_skills(id) CASCADE"}},
      {"library_skill_attributions",
       {"library_skill_id TEXT NN pk1", "owner_user_id TEXT NN pk2", "cloud_skill_id TEXT NN",
        "workspace_id TEXT NN", "workspace_type TEXT NN", "base_version TEXT NN",
        "base_hash TEXT NN", "latest_cloud_version TEXT NN", "latest_cloud_hash TEXT NN",
        now("created_at"), now("updated_at"), "listing_hash TEXT"},
       {"unique pk: library_skill_id, owner_user_id",
        "idx_library_skill_attributions_cloud_skill: cloud_skill_id",
        "unique idx_library_skill_attributions_owner_cloud: owner_user_id, cloud_skill_id"},
       {}},
      {"library_operations",
       {"id TEXT pk1", "operation_type TEXT NN", "phase TEXT NN", "status TEXT NN",
        "library_skill_id TEXT", "source_path TEXT", "target_path TEXT", "source_hash TEXT",
        "target_hash TEXT", "snapshot_path TEXT", "conflict_reason TEXT", "resolution_json TEXT",
        "last_error TEXT", now("created_at"), now("updated_at")},
       {"unique pk: id", "idx_library_operations_status: status, updated_at"},
       {"library_skill_id -> library_skills(id) SET NULL"}},
      {"local_audit_events",
       {"id TEXT pk1", "operation TEXT NN", "resource_type TEXT NN", "resource_id TEXT",
        "result TEXT NN", "error_code TEXT", "metadata_json TEXT NN ='{}'", now("created_at")},
       {"unique pk: id", "local_audit_events_created_idx: created_at desc"},
       {}},
      {"local_skill_versions",
       {"id TEXT pk1", "skill_path TEXT NN", "version_no TEXT NN", "content_hash TEXT NN",
        "manifest_json TEXT NN", now("created_at")},
       {"unique pk: id", "unique u: skill_path, version_no", "unique u: skill_path, content_hash"},
       {}},
      {"local_download_snapshots",
       {"id TEXT pk1", "skill_path TEXT NN", "snapshot_path TEXT NN",
        "previous_cloud_skill_id TEXT NN", "previous_version_id TEXT NN",
        "previous_content_hash TEXT NN", "installed_version_id TEXT NN",
        "installed_content_hash TEXT NN", "status TEXT NN ='active'", now("created_at"),
        "resolved_at TEXT"},
       {"unique pk: id", "local_download_snapshots_skill_idx: skill_path, created_at desc"},
       {}},
      {"local_skill_scan_state", {"key TEXT pk1", "value TEXT NN"}, {"unique pk: key"}, {}},
      {"skill_icon_staging",
       {"hash TEXT pk1", "bytes BLOB NN", now("created_at")},
       {"unique pk: hash"},
       {}},
      {"system_asset_cache",
       {"asset_type TEXT NN pk1", "asset_key TEXT NN pk2", "sha256 TEXT NN", "url TEXT NN",
        "local_path TEXT NN", now("fetched_at"), "origin TEXT NN ='system'", "owner_user_id TEXT",
        "original_filename TEXT"},
       {"unique pk: asset_type, asset_key", "idx_system_asset_cache_sha256: sha256"},
       {}},
      // The runner's record.
      {"_migrations",
       {"id INTEGER pk1", "name TEXT NN", "checksum TEXT NN =''", now("applied_at")},
       {"unique u: name"},
       {}},
      // Dormant tables.
      {"agent_tool_packages",
       {"id TEXT pk1", "tool_type TEXT NN", "version TEXT NN", "platform TEXT NN",
        "install_method TEXT", "download_url TEXT", "checksum TEXT", "signature TEXT",
        "released_at TEXT"},
       {"unique pk: id"},
       {"tool_type -> agent_tools(tool_type) NO ACTION"}},
      {"agent_tools",
       {"tool_type TEXT pk1", "name TEXT NN", "official_source TEXT",
        "user_skill_dirs TEXT NN ='[]'", "supported_platforms TEXT NN ='[]'"},
       {"unique pk: tool_type"},
       {}},
      {"devices",
       {"id TEXT pk1", "user_id TEXT", "name TEXT NN", "os TEXT NN", "client_version TEXT NN =''",
        now("last_seen"), "revoked_at TEXT"},
       {"unique pk: id"},
       {}},
      {"follow_sets",
       {"id TEXT pk1", "user_id TEXT", "name TEXT NN", "source_installation_id TEXT NN",
        "target_installation_id TEXT NN", now("created_at")},
       {"unique pk: id"},
       {}},
      {"ignore_rules",
       {"id TEXT pk1", "scope TEXT NN", "owner_id TEXT", "pattern TEXT NN",
        "rule_type TEXT NN ='ignore'", "enabled INTEGER NN =1"},
       {"unique pk: id"},
       {}},
      {"installations",
       {"id TEXT pk1", "skill_id TEXT NN", "device_id TEXT NN", "tool_installation_id TEXT",
        "local_path TEXT NN", "base_version_id TEXT", "base_hash TEXT", "local_hash TEXT",
        "status TEXT NN ='pending_claim'"},
       {"unique pk: id"},
       {"skill_id -> skills(id) NO ACTION", "device_id -> devices(id) NO ACTION"}},
      {"local_project_skills",
       {"project_path TEXT NN pk1", "skill_path TEXT NN pk2", "content_hash TEXT", "name TEXT NN",
        now("updated_at")},
       {"unique pk: project_path, skill_path"},
       {"project_path -> local_projects(path) CASCADE"}},
      {"local_projects",
       {"path TEXT pk1", "name TEXT NN", "source_kind TEXT NN", now("last_scanned_at")},
       {"unique pk: path"},
       {}},
      {"local_settings",
       {"key TEXT pk1", "value TEXT NN", now("updated_at")},
       {"unique pk: key"},
       {}},
      {"local_sync_jobs",
       {"id TEXT pk1", "operation TEXT NN", "resource_id TEXT", "payload_json TEXT NN ='{}'",
        "status TEXT NN", "attempts INTEGER NN =0", "next_retry_at TEXT", "error_code TEXT",
        "error_message TEXT", now("created_at"), now("updated_at"), "owner_user_id TEXT",
        "workspace_id TEXT"},
       {"unique pk: id"},
       {}},
      {"mirror_sets",
       {"id TEXT pk1", "user_id TEXT", "name TEXT NN", "member_installation_ids TEXT NN ='[]'",
        "sync_direction TEXT NN ='bidirectional'", "delete_propagation INTEGER NN =0",
        now("created_at")},
       {"unique pk: id"},
       {}},
      {"project_skill_indexes",
       {"project_id TEXT NN pk1", "skill_id TEXT NN pk2", "relative_path TEXT NN",
        "content_hash TEXT", "metadata_only INTEGER NN =1"},
       {"unique pk: project_id, skill_id"},
       {"project_id -> projects(id) NO ACTION", "skill_id -> skills(id) NO ACTION"}},
      {"projects",
       {"id TEXT pk1", "user_id TEXT", "name TEXT NN", "git_remote TEXT",
        "local_identity_hash TEXT"},
       {"unique pk: id"},
       {}},
      {"skill_files",
       {"version_id TEXT NN pk1", "path TEXT NN pk2", "blob_hash TEXT NN", "size INTEGER NN =0",
        "mime TEXT", "executable INTEGER NN =0"},
       {"unique pk: version_id, path"},
       {"version_id -> skill_versions(id) NO ACTION"}},
      {"skill_sources",
       {"id TEXT pk1", "skill_id TEXT NN", "source_type TEXT NN", "tool_type TEXT",
        "device_id TEXT", "project_id TEXT", "relative_path TEXT"},
       {"unique pk: id"},
       {"skill_id -> skills(id) NO ACTION"}},
      {"skill_versions",
       {"id TEXT pk1", "skill_id TEXT NN", "version_no TEXT NN", "base_version_id TEXT",
        "content_hash TEXT NN", "manifest_json TEXT", "created_by_device_id TEXT",
        now("created_at")},
       {"unique pk: id"},
       {"skill_id -> skills(id) NO ACTION"}},
      {"skills",
       {"id TEXT pk1", "user_id TEXT", "name TEXT NN", "slug TEXT NN", "description TEXT NN =''",
        "visibility TEXT NN ='private'", "latest_version_id TEXT"},
       {"unique pk: id"},
       {}},
      {"snapshots",
       {"id TEXT pk1", "installation_id TEXT NN", "content_hash TEXT NN", "local_path TEXT NN",
        now("created_at"), "expires_at TEXT"},
       {"unique pk: id"},
       {}},
      {"sync_jobs",
       {"id TEXT pk1", "device_id TEXT", "skill_id TEXT", "installation_id TEXT",
        "operation TEXT NN", "status TEXT NN ='pending'", "error_code TEXT", now("created_at"),
        now("updated_at")},
       {"unique pk: id"},
       {}},
      {"tool_installations",
       {"id TEXT pk1", "device_id TEXT NN", "tool_type TEXT NN =''", "adapter TEXT NN",
        "version TEXT", "config_json TEXT", "scan_status TEXT NN ='pending'"},
       {"unique pk: id"},
       {"device_id -> devices(id) NO ACTION"}},
  };
}

// The same notation, read back from the engine.
std::vector<std::string> actual_columns(Connection& connection, const std::string& table) {
  return rows(connection,
              "SELECT name || ' ' || type || CASE WHEN \"notnull\" THEN ' NN' ELSE '' END || "
              "CASE WHEN pk > 0 THEN ' pk' || pk ELSE '' END || "
              "CASE WHEN dflt_value IS NULL THEN '' ELSE ' =' || dflt_value END "
              "FROM pragma_table_info('" +
                  table + "') ORDER BY cid");
}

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

std::vector<std::string> actual_foreign_keys(Connection& connection, const std::string& table) {
  std::vector<std::string> keys =
      rows(connection,
           "SELECT \"from\" || ' -> ' || \"table\" || '(' || \"to\" || ') ' || on_delete "
           "FROM pragma_foreign_key_list('" +
               table + "')");
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::string> sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

class FreshSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(connection_.execute_batch("PRAGMA foreign_keys=ON;"));
    auto migrated = run_migrations(connection_);
    ASSERT_TRUE(migrated) << migrated.error().text;
  }
  // Runs `sql` and returns "ok" or the engine's text.
  std::string attempt(const std::string& sql) {
    auto outcome = connection_.execute_batch(sql);
    return outcome ? "ok" : outcome.error().text;
  }

  velmor::testing::TempHome home_;
  Connection connection_ = testing::open_scratch(home_.root() / "velmor.db");
};

TEST_F(FreshSchemaTest, TablesAreExactlyTheWorkingAndDormantOnesWithoutViewsOrTriggers) {
  std::vector<std::string> expected = {"sqlite_sequence"};
  for (const TableShape& table : expected_schema()) expected.push_back(table.name);
  EXPECT_EQ(rows(connection_, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            sorted(expected));
  EXPECT_EQ(expected.size(), 11u + 20u + 2u);
  EXPECT_EQ(
      scalar(connection_, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"),
      "0");
}

TEST_F(FreshSchemaTest, EveryTableHasItsColumnsIndexesAndForeignKeys) {
  for (const TableShape& table : expected_schema()) {
    SCOPED_TRACE(table.name);
    EXPECT_EQ(actual_columns(connection_, table.name), table.columns);
    EXPECT_EQ(actual_indexes(connection_, table.name), sorted(table.indexes));
    EXPECT_EQ(actual_foreign_keys(connection_, table.name), sorted(table.foreign_keys));
  }
}

TEST_F(FreshSchemaTest, NoIndexOutsideTheDescribedOnes) {
  std::vector<std::string> expected;
  for (const TableShape& table : expected_schema()) {
    for (const std::string& index : table.indexes) {
      const std::string head = index.substr(0, index.find(':'));
      const std::string name = head.substr(head.rfind(' ') + 1);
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
  std::size_t described = 0;
  for (const TableShape& table : expected_schema()) described += table.foreign_keys.size();
  EXPECT_EQ(scalar(connection_,
                   "SELECT count(*) FROM sqlite_master m, "
                   "pragma_foreign_key_list(m.name) f WHERE m.type = 'table'"),
            std::to_string(described));
}

TEST_F(FreshSchemaTest, ChecksAdmitExactlyTheirValues) {
  ASSERT_EQ(attempt("INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) "
                    "VALUES ('p', 'p', 'p', 'h', '{}');"
                    "INSERT INTO skills (id, name, slug) VALUES ('s', 'n', 's');"),
            "ok");
  // `?` stands for the value tried, `#` for a fresh unique id.
  struct Case {
    const char* name;
    const char* sql;
    std::vector<const char*> admitted;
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
  int serial = 0;
  for (const Case& c : cases) {
    auto statement = [&](const char* value) {
      std::string sql = c.sql;
      for (std::size_t at; (at = sql.find('#')) != std::string::npos;) {
        sql.replace(at, 1, "id" + std::to_string(serial));
      }
      sql.replace(sql.find('?'), 1, value);
      ++serial;
      return sql + ";";
    };
    for (const char* value : c.admitted) {
      SCOPED_TRACE(std::string(c.name) + " admits " + value);
      EXPECT_EQ(attempt(statement(value)), "ok");
    }
    for (const char* value : c.refused) {
      SCOPED_TRACE(std::string(c.name) + " refuses " + value);
      const std::string outcome = attempt(statement(value));
      EXPECT_TRUE(outcome.starts_with("CHECK constraint failed") ||
                  outcome.starts_with("NOT NULL constraint failed"))
          << outcome;
    }
  }
}

TEST_F(FreshSchemaTest, DeploymentRowsFollowTheScopeRules) {
  ASSERT_EQ(attempt("INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) "
                    "VALUES ('p', 'p', 'p', 'h', '{}'), ('q', 'q', 'q', 'h', '{}');"),
            "ok");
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = attempt(head + c.values + ";");
    EXPECT_TRUE(outcome.starts_with(c.outcome)) << outcome;
  }
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = attempt(std::string(c.sql) + ";");
    EXPECT_TRUE(outcome.starts_with(c.outcome)) << outcome;
  }
}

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
  ASSERT_EQ(attempt("DELETE FROM library_skills WHERE id = 'gone';"), "ok");
  EXPECT_EQ(rows(connection_, "SELECT library_skill_id || ':' || tag_slug FROM library_skill_tags"),
            std::vector<std::string>{"stays:a"});
  EXPECT_EQ(rows(connection_, "SELECT id FROM skill_deployments ORDER BY id"),
            std::vector<std::string>{"d2"});
  EXPECT_EQ(rows(connection_,
                 "SELECT id || '=' || ifnull(library_skill_id, 'NULL') FROM "
                 "library_operations ORDER BY id"),
            (std::vector<std::string>{"o1=NULL", "o2=stays"}));
  // Attributions have no foreign key: the row function removes them explicitly.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM library_skill_attributions"), "1");
  EXPECT_TRUE(rows(connection_, "PRAGMA foreign_key_check").empty());
}

TEST_F(FreshSchemaTest, ColumnDefaultsFillTimesAndStates) {
  ASSERT_EQ(attempt("INSERT INTO library_skills (id, slug, rel_path, content_hash, manifest_json) "
                    "VALUES ('p', 'p', 'p', 'h', '{}');"
                    "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
                    "agent_instance_id, tool_type, mode, deployed_hash) "
                    "VALUES ('d', 'p', '/t', 'agent_global', 'i', 't', 'copy', 'h');"
                    "INSERT INTO local_audit_events (id, operation, resource_type, result) "
                    "VALUES ('e', 'op', 'r', 'success');"),
            "ok");
  const std::string time_glob =
      "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";
  EXPECT_EQ(rows(connection_, "SELECT title, created_at GLOB " + time_glob + ", updated_at GLOB " +
                                  time_glob + " FROM library_skills"),
            std::vector<std::string>{"|1|1"});
  EXPECT_EQ(rows(connection_, "SELECT health_status, last_checked_at GLOB " + time_glob +
                                  " FROM skill_deployments"),
            std::vector<std::string>{"ok|1"});
  EXPECT_EQ(rows(connection_, "SELECT metadata_json FROM local_audit_events"),
            std::vector<std::string>{"{}"});
}

}  // namespace
}  // namespace velmor::db
