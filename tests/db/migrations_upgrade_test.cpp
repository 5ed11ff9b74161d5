// Upgrading a database that stopped at an earlier migration: the rows the migrations keep are
// carried forward (and rewritten where a migration says so); the rest are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/migration_runner.h"
#include "db/migrations.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::migrations_through;
using testing::rows;
using testing::scalar;
using Rows = std::vector<std::string>;

// These tests replay an upgrade in stages against one scratch database. upgrade_through stops at a
// named migration and inserts rows that fit the schema of that moment; a further call continues
// from there, so stages must be named in migration order. upgrade_to_the_end then runs the
// remaining migrations and checks what must hold whatever the rows were. Afterwards the tests read
// the tables back as '|'-joined text and compare whole rows, so a lost, reordered or rewritten
// column shows up.
class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(connection_.execute_batch("PRAGMA foreign_keys=ON;")); }

  // Migrates up to and including `last`, then writes `sql` as the program of that time would.
  void upgrade_through(std::string_view last, std::string_view sql = {}) {
    // The list for a later stage again contains the migrations an earlier stage ran, so staging
    // works because run_migrations passes over what `_migrations` already records. Rows written
    // between two stages thus meet only the migrations that follow them.
    auto migrated = run_migrations(connection_, migrations_through(last));
    ASSERT_TRUE(migrated) << last << ": " << migrated.error().text;
    // Without `sql` the call only moves the schema forward, which lets a test look at an
    // intermediate state. The messages carry `last` so that a failure tells which stage it came
    // from.
    if (!sql.empty()) {
      auto written = connection_.execute_batch(sql);
      ASSERT_TRUE(written) << last << ": " << written.error().text;
    }
  }
  void upgrade_to_the_end() {
    // With no list given, the shipped list is run, picking up after the last stage.
    auto migrated = run_migrations(connection_);
    ASSERT_TRUE(migrated) << migrated.error().text;
    // One record per shipped migration: a skipped one makes the count too low, one recorded twice
    // makes it too high.
    EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM _migrations"),
              std::to_string(kMigrationCount));
    // Rebuilding a referenced table in SQLite commonly needs enforcement switched off for a while;
    // whatever a migration does, the connection must come out with it on.
    EXPECT_EQ(scalar(connection_, "PRAGMA foreign_keys"), "1");
    // Switching enforcement on does not recheck rows already stored. A child orphaned while it was
    // off would go unnoticed without this scan, which returns one row for each violation.
    EXPECT_TRUE(rows(connection_, "PRAGMA foreign_key_check").empty());
  }

  // Declared before connection_, whose initializer needs its path. Members are destroyed in
  // reverse order, so the database is closed before its folder goes away.
  velmor::testing::TempHome home_;
  Connection connection_ = testing::open_scratch(home_.root() / "velmor.db");
};

TEST_F(UpgradeTest, UnfinishedSyncJobsAreCancelledWithTheirReason) {
  // One job still running and three in a final state. None has an owner, which decides the reason
  // 'running' is given later.
  upgrade_through("007_local_sync_recovery", R"sql(
    INSERT INTO local_sync_jobs (id, operation, status, next_retry_at, updated_at) VALUES
      ('running', 'upload', 'running', '2024-02-01 00:00:00', '2024-01-01 00:00:00'),
      ('done', 'upload', 'completed', NULL, '2024-01-01 00:00:00'),
      ('failed', 'download', 'permanent_failure', '2024-02-01 00:00:00', '2024-01-01 00:00:00'),
      ('cancelled', 'delete', 'cancelled', NULL, '2024-01-01 00:00:00');
  )sql");
  // 'owned' is unfinished too, but has a user and a workspace, so it escapes the cancellation for
  // missing ownership and is left for the removal of automatic sync.
  upgrade_through("018_sync_job_scope", R"sql(
    INSERT INTO local_sync_jobs (id, operation, status, next_retry_at, updated_at, owner_user_id,
                                 workspace_id)
    VALUES ('owned', 'upload', 'retryable_failure', '2024-02-01 00:00:00', '2024-01-01 00:00:00',
            'u1', 'w1');
  )sql");
  upgrade_to_the_end();
  // The last column is a comparison that yields 1 where a migration stamped a new updated_at and 0
  // where it left the row alone, so no actual time is needed. Both cancelled jobs lose their retry
  // time and get a code and a message. 'failed' counts as finished: it keeps even its
  // next_retry_at of 2024-02-01.
  EXPECT_EQ(
      rows(connection_,
           "SELECT id, status, ifnull(next_retry_at, 'NULL'), "
           "ifnull(error_code, 'NULL'), ifnull(error_message, 'NULL'), "
           "updated_at <> '2024-01-01 00:00:00' FROM local_sync_jobs ORDER BY id"),
      (Rows{"cancelled|cancelled|NULL|NULL|NULL|0", "done|completed|NULL|NULL|NULL|0",
            "failed|permanent_failure|2024-02-01 00:00:00|NULL|NULL|0",
            "owned|cancelled|NULL|AUTOMATIC_SYNC_REMOVED|"
            "后台自动同步已移除，请从对应技能页面重新执行操作|1",
            "running|cancelled|NULL|LEGACY_UNSCOPED|升级后取消缺少账号归属的历史同步任务|1"}));
}

TEST_F(UpgradeTest, BaselinesKeepOnlyCompleteIdentitiesWithAKnownStatus) {
  // Five rows, each testing one rule. '/odd' is complete but has an unknown status; '/newer' is
  // complete and lacks only the optional workspace. The other three have a gap in their identity:
  // a base_hash of two spaces, a NULL cloud_skill_id, an empty latest_cloud_version.
  upgrade_through("019_disable_automatic_sync_jobs", R"sql(
    INSERT INTO local_sync_baselines (owner_user_id, skill_path, cloud_skill_id, base_version,
      base_hash, local_hash, latest_cloud_version, latest_cloud_hash, status, workspace_id) VALUES
      ('u1', '/odd', 'c1', '1', 'h', 'h', '1', 'h', 'weird', 'w1'),
      ('u1', '/newer', 'c2', '1', 'h', 'h', '2', 'h2', 'cloud_newer', NULL),
      ('u1', '/blank', 'c3', '1', '  ', 'h', '1', 'h', 'synced', NULL),
      ('u1', '/null', NULL, '1', 'h', 'h', '1', 'h', 'synced', NULL),
      ('u2', '/empty', 'c4', '1', 'h', 'h', '', 'h', 'conflict', NULL);
  )sql");
  // Stops at 020 because the table no longer exists at the end, so its rows can be inspected only
  // here.
  upgrade_through("020_domain_state_constraints");
  // The unknown status 'weird' becomes 'synced' instead of costing the row. Blank text counts as
  // missing just as NULL does, so '/blank', '/empty' and '/null' are gone.
  EXPECT_EQ(rows(connection_,
                 "SELECT skill_path, status, ifnull(workspace_id, 'NULL') "
                 "FROM local_sync_baselines ORDER BY skill_path"),
            (Rows{"/newer|cloud_newer|NULL", "/odd|synced|w1"}));
  // The rule now also holds for new rows. RETURNING 1 would make a successful insert answer "1",
  // while scalar turns a failed statement into "error: " and the engine's message, so the two
  // cannot be confused.
  EXPECT_EQ(scalar(connection_,
                   "INSERT INTO local_sync_baselines (owner_user_id, skill_path, "
                   "cloud_skill_id, base_version, base_hash, local_hash, "
                   "latest_cloud_version, latest_cloud_hash) VALUES "
                   "('u', '/x', NULL, '1', 'h', 'h', '1', 'h') RETURNING 1"),
            "error: NOT NULL constraint failed: local_sync_baselines.cloud_skill_id");
  upgrade_to_the_end();
  EXPECT_EQ(scalar(connection_,
                   "SELECT count(*) FROM sqlite_master WHERE name = "
                   "'local_sync_baselines'"),
            "0");
}

TEST_F(UpgradeTest, DormantAndWorkingRowsOfTheEarlyModelAreCarriedForward) {
  // Parents are inserted before the rows that refer to them, since foreign keys are already
  // enforced. Several columns are left out on purpose, such as the status of the snapshot, so that
  // later expectations also show their defaults.
  upgrade_through("007_local_sync_recovery", R"sql(
    INSERT INTO devices (id, name, os) VALUES ('dev', 'box', 'linux');
    INSERT INTO skills (id, name, slug) VALUES ('sk', 'Skill', 'skill');
    INSERT INTO tool_installations (id, device_id, adapter, config_json) VALUES
      ('ti', 'dev', 'claude', '{"a":1}');
    INSERT INTO local_projects (path, name, source_kind) VALUES ('/proj', 'proj', 'project');
    INSERT INTO local_project_skills (project_path, skill_path, name) VALUES
      ('/proj', '/proj/.claude/skills/a', 'a');
    INSERT INTO local_skill_versions (id, skill_path, version_no, content_hash, manifest_json)
      VALUES ('numbered', '/s', 1, 'h', '{}');
    INSERT INTO local_skill_claims (content_hash, skill_path) VALUES ('c', '/s');
    INSERT INTO local_audit_events (id, operation, resource_type, result, created_at) VALUES
      ('e1', 'scan', 'skill', 'success', '2024-01-01 00:00:00');
    INSERT INTO local_download_snapshots (id, skill_path, snapshot_path, previous_cloud_skill_id,
      previous_version_id, previous_content_hash, installed_version_id, installed_content_hash)
      VALUES ('snap', '/s', '/snapshots/1', 'c', 'v1', 'h1', 'v2', 'h2');
  )sql");
  upgrade_through("010_local_skill_scan_state", R"sql(
    INSERT INTO local_skill_scan_state (key, value) VALUES ('first_seen', '{"/s":1}');
  )sql");
  upgrade_to_the_end();
  // SELECT * pins the column order as well as the values. The insert named four columns; the rest,
  // 'pending' among them, were filled in by the schema.
  EXPECT_EQ(rows(connection_, "SELECT * FROM tool_installations"),
            Rows{"ti|dev||claude|NULL|{\"a\":1}|pending"});
  // One query gathers the surviving rows of seven tables, and the expected list follows the order
  // of its SELECTs. 'snap:active' shows the status that the insert did not give.
  EXPECT_EQ(rows(connection_,
                 "SELECT id FROM devices UNION ALL SELECT id FROM skills UNION ALL "
                 "SELECT path FROM local_projects UNION ALL SELECT skill_path FROM "
                 "local_project_skills UNION ALL SELECT id FROM local_audit_events "
                 "UNION ALL SELECT id || ':' || status FROM local_download_snapshots "
                 "UNION ALL SELECT key || '=' || value FROM local_skill_scan_state"),
            (Rows{"dev", "sk", "/proj", "/proj/.claude/skills/a", "e1", "snap:active",
                  "first_seen={\"/s\":1}"}));
  // The numbered local version was discarded when version numbers became texts.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM local_skill_versions"), "0");
  // Deleting a project still cascades to its skills through the untouched foreign key.
  ASSERT_TRUE(connection_.execute("DELETE FROM local_projects"));
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM local_project_skills"), "0");
}

TEST_F(UpgradeTest, TheFirstLibraryIsDroppedAndItsSettingsPrunedButOthersKept) {
  // The old library, a deployment of it and two settings. Only 'deploy_mode_preference' belongs to
  // what is dropped; 'theme' must come through.
  upgrade_through("021_local_library", R"sql(
    INSERT INTO library_skills (id, slug, content_hash, manifest_json) VALUES ('old', 'old', 'h', '{}');
    INSERT INTO skill_deployments (id, library_skill_id, target_path, tool_type, mode, deployed_hash)
      VALUES ('dep', 'old', '/t/old', 'claude', 'copy', 'h');
    INSERT INTO local_settings (key, value) VALUES ('deploy_mode_preference', 'copy'),
      ('theme', 'dark');
  )sql");
  upgrade_to_the_end();
  // The answer "0" also proves that the table is there again: a query on a missing table would
  // give an "error: " text.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM library_skills"), "0");
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM skill_deployments"), "0");
  EXPECT_EQ(rows(connection_, "SELECT key || '=' || value FROM local_settings"),
            Rows{"theme=dark"});
}

// Library rows written between the target model and the last migration go through every
// rebuild (029 attributions, 034 rel_path, 039 creator) and the path rewrites (028, 037, 038).
TEST_F(UpgradeTest, LibraryRowsSurviveEveryRebuildAndPathRewrite) {
  // In a raw string and in SQL a backslash stands for itself, so the paths are stored as typed.
  // The deployments cover the shapes to normalize: the `\\?\` prefix, its UNC form, one or two
  // trailing separators, and drive roots, whose separator must stay because `D:` alone means the
  // current folder on that drive. At this stage ownership still sits in library_skills: 'cloud'
  // has it and 'local' has none, which later decides who gets an attribution.
  upgrade_through("022_local_library_target_model", R"sql(
    INSERT INTO library_skills (id, slug, title, description, version, icon, content_hash,
      manifest_json, owner_user_id, cloud_skill_id, workspace_id, workspace_type, base_version,
      base_hash, latest_cloud_version, latest_cloud_hash, created_at, updated_at) VALUES
      ('cloud', 'cloudy', 'Cloudy', 'from the cloud', '1.1.0', NULL, 'h1', '{"c":1}', 'u1', 'cs1',
       'w1', 'team', '1.0.0', 'b1', '1.1.0', 'l1', '2024-03-01T00:00:00+00:00',
       '2024-03-02 10:00:00'),
      ('local', 'plain', 'Plain', NULL, NULL, 'icon.png', 'h2', '{"p":1}', NULL, NULL, NULL, NULL,
       NULL, NULL, NULL, NULL, '2024-03-03T00:00:00+00:00', '2024-03-03T00:00:00+00:00');
    INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, agent_instance_id,
      tool_type, project_id, project_root, mode, deployed_hash) VALUES
      ('verbatim', 'local', '\\?\C:\Users\me\.claude\skills\plain\', 'agent_global', 'i1',
       'claude', NULL, NULL, 'symlink', 'h2'),
      ('unc', 'cloud', '\\?\UNC\server\share\skills\cloudy', 'agent_global', 'i1', 'claude', NULL,
       NULL, 'copy', 'h1'),
      ('drive-root', 'cloud', 'D:\', 'agent_global', 'i2', 'claude', NULL, NULL, 'copy', 'h1'),
      ('two-backslashes', 'cloud', 'E:\x\\', 'agent_global', 'i3', 'claude', NULL, NULL, 'copy',
       'h1'),
      ('slashes', 'local', '/home/me/.codex/skills/plain//', 'agent_global', 'i4', 'codex', NULL,
       NULL, 'copy', 'h2'),
      ('project', 'local', 'C:\proj\.claude\skills\plain', 'project', NULL, NULL, 'pid',
       'C:\proj\\', 'copy', 'h2'),
      ('project-root', 'cloud', 'C:\.claude\skills\cloudy', 'project', NULL, NULL, NULL, 'C:\',
       'copy', 'h1');
    INSERT INTO library_operations (id, operation_type, phase, status, library_skill_id,
      source_path, target_path, snapshot_path) VALUES
      ('op', 'deploy', 'completed', 'completed', 'local', '\\?\C:\lib\plain',
       '\\?\UNC\srv\s\x', NULL);
    INSERT INTO local_skill_versions (id, skill_path, version_no, content_hash, manifest_json)
      VALUES ('v', '\\?\C:\skills\a', '1.0.0', 'h', '{}');
    INSERT INTO local_skill_scan_state (key, value) VALUES
      ('last_scan_paths', '["\\\\?\\C:\\a","\\\\?\\UNC\\srv\\s","D:\\b"]'),
      ('first_seen', '{"D:\\b":1}');
  )sql");
  // The icon values are set as soon as their columns can be filled, so the later rebuilds have to
  // copy them.
  upgrade_through("027_skill_icon_provenance", R"sql(
    UPDATE library_skills SET icon_blob_ref = 'blob:abc', icon_source = 'custom' WHERE id = 'local';
  )sql");
  upgrade_through("030_skill_display_metadata", R"sql(
    UPDATE library_skills SET display_name = 'My Cloudy' WHERE id = 'cloud';
  )sql");
  // The attribution of 'cloud' already exists here, made from the ownership columns of its skill,
  // so it is updated, not inserted. The tags belong to 'local' and serve the cascade check at the
  // end.
  upgrade_through("033_library_skill_listing_sync", R"sql(
    UPDATE library_skill_attributions SET listing_hash = 'lh' WHERE library_skill_id = 'cloud';
    INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES
      ('local', 'writing', 1), ('local', 'docs', 2);
  )sql");
  upgrade_to_the_end();

  // The slug appears twice because rel_path starts out equal to it. The ownership columns have
  // left this table, and both timestamp styles are kept exactly as written.
  EXPECT_EQ(rows(connection_, "SELECT * FROM library_skills ORDER BY id"),
            (Rows{"cloud|cloudy|cloudy|Cloudy|from the cloud|1.1.0|NULL|NULL|NULL|h1|{\"c\":1}|"
                  "My Cloudy|NULL|NULL|2024-03-01T00:00:00+00:00|2024-03-02 10:00:00",
                  "local|plain|plain|Plain|NULL|NULL|icon.png|blob:abc|custom|h2|{\"p\":1}|"
                  "NULL|NULL|NULL|2024-03-03T00:00:00+00:00|2024-03-03T00:00:00+00:00"}));
  // A single row: 'local' had no owner, so nothing was made for it. The two times are those of the
  // skill, not of the migration.
  EXPECT_EQ(rows(connection_, "SELECT * FROM library_skill_attributions"),
            Rows{"cloud|u1|cs1|w1|team|1.0.0|b1|1.1.0|l1|2024-03-01T00:00:00+00:00|"
                 "2024-03-02 10:00:00|lh"});
  // ifnull is needed because joining text with NULL gives NULL for the whole row. `E:\x\\` loses
  // both separators and becomes `E:\x`, and the project root `C:\proj\\` becomes `C:\proj`, while
  // `D:\` and `C:\` stay. `\\?\UNC\server\share` becomes `\\server\share`, not just the text after
  // the prefix.
  EXPECT_EQ(rows(connection_,
                 "SELECT id || ' ' || target_path || ' ' || ifnull(project_root, '-') "
                 "FROM skill_deployments ORDER BY id"),
            (Rows{"drive-root D:\\ -", "project C:\\proj\\.claude\\skills\\plain C:\\proj",
                  "project-root C:\\.claude\\skills\\cloudy C:\\",
                  "slashes /home/me/.codex/skills/plain -", "two-backslashes E:\\x -",
                  "unc \\\\server\\share\\skills\\cloudy -",
                  "verbatim C:\\Users\\me\\.claude\\skills\\plain -"}));
  // Both paths lose their prefix and the missing snapshot path stays NULL instead of turning into
  // text.
  EXPECT_EQ(rows(connection_,
                 "SELECT source_path, target_path, ifnull(snapshot_path, 'NULL') "
                 "FROM library_operations"),
            Rows{"C:\\lib\\plain|\\\\srv\\s\\x|NULL"});
  EXPECT_EQ(rows(connection_, "SELECT skill_path FROM local_skill_versions"),
            Rows{"C:\\skills\\a"});
  // Here the paths sit inside JSON, where backslashes are doubled, and the C++ literal doubles
  // them again. The stored `\\\\?\\UNC\\srv\\s` means `\\?\UNC\srv\s`; it becomes `\\srv\s`,
  // stored as `\\\\srv\\s`, hence eight backslashes in the literal. The entry without a prefix is
  // unchanged.
  EXPECT_EQ(
      rows(connection_, "SELECT key || '=' || value FROM local_skill_scan_state ORDER BY key"),
      (Rows{"first_seen={\"D:\\\\b\":1}",
            "last_scan_paths=[\"C:\\\\a\",\"\\\\\\\\srv\\\\s\",\"D:\\\\b\"]"}));

  // After all the rebuilds the children still point at the real library table.
  ASSERT_TRUE(connection_.execute_batch(
      "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
      "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
      "latest_cloud_hash) VALUES ('local', 'u2', 'cs9', 'w9', 'creator', 'v', 'h', 'v', 'h');"
      "INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES ('cloud', 'x', 1);"
      "DELETE FROM library_skills WHERE id = 'local';"));
  // Renaming a table during a rebuild can leave children referring to a temporary name, and then
  // the inserts above would fail. Deleting 'local' takes its two tags along, so only the new one
  // of 'cloud' remains.
  EXPECT_EQ(rows(connection_, "SELECT library_skill_id || ':' || tag_slug FROM library_skill_tags"),
            Rows{"cloud:x"});
  // The three deployments of 'local' went with it; the four of 'cloud' stay.
  EXPECT_EQ(rows(connection_, "SELECT id FROM skill_deployments ORDER BY id"),
            (Rows{"drive-root", "project-root", "two-backslashes", "unc"}));
  // The journal row outlives its skill: the reference is cleared, the record is not deleted.
  EXPECT_EQ(rows(connection_, "SELECT ifnull(library_skill_id, 'NULL') FROM library_operations"),
            Rows{"NULL"});
}

}  // namespace
}  // namespace velmor::db
