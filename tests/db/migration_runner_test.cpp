// The migration runner: checksum rule, atomic application with its `_migrations` row, foreign
// keys off while migrating, and old `_migrations` tables.
#include "db/migration_runner.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::LogRecorder;
using testing::oracle_sha256;
using testing::rows;
using testing::scalar;

constexpr std::string_view kMismatch = "迁移文件内容与已应用版本不一致";

// Builds the complete message, so tests can compare for equality: for a_first it is "migration
// a_first checksum mismatch: " followed by kMismatch.
std::string mismatch_text(std::string_view name) {
  return "migration " + std::string(name) + " checksum mismatch: " + std::string(kMismatch);
}

TEST(MigrationChecksumTest, DigestsTheLfFormOfTheText) {
  // Just the carriage return directly before a line feed is dropped, and in a single pass: CR CR
  // LF becomes CR LF and is not reduced again to LF.
  struct Case {
    const char* name;
    std::string text;
    std::string digested;  // the bytes the checksum must cover
  } cases[] = {
      {"plain", "CREATE TABLE a (x);\n", "CREATE TABLE a (x);\n"},
      {"crlf becomes lf", "A;\r\nB;\r\n", "A;\nB;\n"},
      {"lone cr stays", "A;\rB;\n", "A;\rB;\n"},
      {"cr cr lf keeps one cr", "A;\r\r\n", "A;\r\n"},
      {"byte-order mark is digested",
       "\xEF\xBB\xBF"
       "A;\r\n",
       "\xEF\xBB\xBF"
       "A;\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string checksum = migration_checksum(c.text);
    EXPECT_EQ(checksum, oracle_sha256(c.digested));
    // A SHA-256 digest has 32 bytes, so 64 hex digits. They must be lower case, since stored
    // checksums are compared as exact text.
    EXPECT_EQ(checksum.size(), 64u);
    EXPECT_EQ(checksum.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // The byte-order mark is part of the digested text, so adding or removing it changes the
  // checksum. The literal is split because the A after \xBF would otherwise be read as another hex
  // digit of the escape.
  EXPECT_NE(migration_checksum("\xEF\xBB\xBF"
                               "A;"),
            migration_checksum("A;"));
  EXPECT_EQ(migration_checksum("A;\r\nB;"), migration_checksum("A;\nB;"));
}

class MigrationRunnerTest : public ::testing::Test {
 protected:
  // Ordered by id, which shows the order in which the migrations were recorded.
  std::vector<std::string> migration_rows() {
    return rows(connection_, "SELECT name || '=' || checksum FROM _migrations ORDER BY id");
  }
  // Leaves out the runner's own table and SQLite's internal ones, such as the sqlite_sequence that
  // comes with AUTOINCREMENT, so a test sees just what the migrations created.
  std::vector<std::string> tables() {
    return rows(connection_,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                "AND name <> '_migrations' ORDER BY name");
  }

  // Declared before the connection on purpose: members are built in this order and destroyed in
  // reverse, so the directory exists before the database opens in it, and the database closes
  // before its directory goes.
  velmor::testing::TempHome home_;
  Connection connection_ = testing::open_scratch(home_.root() / "scratch.db");
};

// The second text ends in CRLF, so its recorded checksum must be that of the LF form. The first
// inserts a row, which would appear twice if the batch ran again.
const std::array<Migration, 3> kList = {
    Migration{"a_first", "CREATE TABLE first (x TEXT);\nINSERT INTO first VALUES ('one');\n"},
    Migration{"b_second", "CREATE TABLE second (x TEXT);\r\n"},
    Migration{"c_third", "CREATE TABLE third (x TEXT);\n"},
};

TEST_F(MigrationRunnerTest, AppliesInOrderOnceAndRecordsChecksums) {
  LogRecorder log("velmor_lib::db::migrations");
  ASSERT_TRUE(run_migrations(connection_, kList));
  EXPECT_EQ(migration_rows(), (std::vector<std::string>{
                                  "a_first=" + oracle_sha256(kList[0].sql),
                                  "b_second=" + oracle_sha256("CREATE TABLE second (x TEXT);\n"),
                                  "c_third=" + oracle_sha256(kList[2].sql)}));
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"Applied migration: a_first", "Applied migration: b_second",
                                      "Applied migration: c_third"}));
  // Includes id and applied_at, so rewriting a row with the same name and checksum would show as
  // well.
  const auto before = rows(connection_, "SELECT id, name, checksum, applied_at FROM _migrations");

  LogRecorder second_log("velmor_lib::db::migrations");
  ASSERT_TRUE(run_migrations(connection_, kList));
  EXPECT_TRUE(second_log.messages().empty());
  EXPECT_EQ(rows(connection_, "SELECT id, name, checksum, applied_at FROM _migrations"), before);
  // The single row from a_first shows that its batch did not run a second time.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM first"), "1");
  // The runner's own table is shaped as the runner defines it.
  EXPECT_EQ(
      rows(connection_,
           "SELECT name, type, \"notnull\", dflt_value, pk "
           "FROM pragma_table_info('_migrations') ORDER BY cid"),
      (std::vector<std::string>{"id|INTEGER|0|NULL|1", "name|TEXT|1|NULL|0", "checksum|TEXT|1|''|0",
                                "applied_at|TEXT|1|datetime('now')|0"}));
  // The column list does not reveal AUTOINCREMENT. SQLite keeps an entry in sqlite_sequence for a
  // table that has it, so that entry is checked instead.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM sqlite_sequence WHERE name = '_migrations'"),
            "1");
}

// Each migration below records the sync level it ran at.
constexpr std::string_view kRecordLevel = "INSERT INTO seen SELECT synchronous FROM pragma_synchronous;";

TEST_F(MigrationRunnerTest, OnlyANewDatabaseDefersItsSyncsToTheLastMigration) {
  // The levels before any migration, which must be back after each run. Level 0 is ruled out
  // because deferred syncs run at 0, and the two could not be told apart.
  const std::string level = scalar(connection_, "PRAGMA synchronous");
  const std::string checkpoint = scalar(connection_, "PRAGMA wal_autocheckpoint");
  ASSERT_NE(level, "0");
  // Creates the table and then records its own level, so the first migration is measured like the
  // later ones.
  const std::string first = "CREATE TABLE seen (level INTEGER);\n" + std::string(kRecordLevel);
  const std::array<Migration, 5> list = {
      Migration{"a", first},          Migration{"b", kRecordLevel}, Migration{"c", kRecordLevel},
      Migration{"d", kRecordLevel},   Migration{"e", kRecordLevel},
  };
  // Runs three of the five on an empty database. The first two run at level 0 and the third, as
  // the last of this run, at the normal level, so its commit syncs.
  ASSERT_TRUE(run_migrations(connection_, std::span(list).first(3)));
  EXPECT_EQ(rows(connection_, "SELECT level FROM seen"), (std::vector<std::string>{"0", "0", level}));
  EXPECT_EQ(scalar(connection_, "PRAGMA synchronous"), level);
  EXPECT_EQ(scalar(connection_, "PRAGMA wal_autocheckpoint"), checkpoint);

  // The database holds something now: later migrations sync each commit.
  ASSERT_TRUE(run_migrations(connection_, list));
  // The second run has d and e pending. Both are at the normal level, although d is not the last:
  // deferral depends on the database being new, not on the position in the list.
  EXPECT_EQ(rows(connection_, "SELECT level FROM seen"),
            (std::vector<std::string>{"0", "0", level, level, level}));

  // A new database whose migration fails still gets its own levels back.
  velmor::testing::TempHome other_home;
  Connection other = testing::open_scratch(other_home.root() / "other.db");
  const std::array<Migration, 3> failing = {Migration{"a", first}, Migration{"b", "NOT SQL;"},
                                            Migration{"c", kRecordLevel}};
  // The failure comes at b, before the last migration would have run at the normal level, so the
  // restore must also happen on the error path.
  EXPECT_FALSE(run_migrations(other, failing));
  EXPECT_EQ(scalar(other, "PRAGMA synchronous"), level);
  EXPECT_EQ(scalar(other, "PRAGMA wal_autocheckpoint"), checkpoint);
  // Migrations commit one by one: a keeps its row although b failed after it.
  EXPECT_EQ(rows(other, "SELECT name FROM _migrations"), (std::vector<std::string>{"a"}));
}

TEST_F(MigrationRunnerTest, StoredChecksumIsAcceptedOnlyWhenEqualEmptyOrOfTheCrlfForm) {
  const std::string text = "CREATE TABLE first (x TEXT);\nINSERT INTO first VALUES ('one');\n";
  const std::string crlf_text =
      "CREATE TABLE first (x TEXT);\r\nINSERT INTO first VALUES ('one');\r\n";
  // The same digest in another case. It must be refused, because the stored text is compared
  // exactly and not as a hex number.
  std::string upper = oracle_sha256(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    const char* name;
    std::string stored;
    bool accepted;
  } cases[] = {
      {"equal", oracle_sha256(text), true},
      {"empty", "", true},
      {"of the crlf form", oracle_sha256(crlf_text), true},
      {"of an edited text", oracle_sha256("CREATE TABLE first (x TEXT);\n"), false},
      {"upper-case hex", upper, false},
      {"blank", " ", false},
      {"with a trailing newline", oracle_sha256(text) + "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own database, since the stored checksum is overwritten and an accepted
    // case applies a second migration.
    velmor::testing::TempHome home;
    Connection connection = testing::open_scratch(home.root() / "c.db");
    const std::array<Migration, 2> list = {Migration{"a_first", text},
                                           Migration{"b_later", "CREATE TABLE later (x);"}};
    // Applies just the first migration, so the later run has one recorded checksum to verify and
    // one migration still to apply.
    ASSERT_TRUE(run_migrations(connection, std::span(list).first(1)));
    ASSERT_TRUE(connection.execute("UPDATE _migrations SET checksum = ?1", c.stored));
    // Switched on after the first run, so the check below shows whether the second run restores
    // it, also when it stops at a mismatch.
    ASSERT_TRUE(connection.execute_batch("PRAGMA foreign_keys=ON;"));

    auto outcome = run_migrations(connection, list);
    EXPECT_EQ(scalar(connection, "PRAGMA foreign_keys"), "1");
    // An accepted checksum is not rewritten: an empty one stays empty and one of the CRLF form
    // stays as it was.
    EXPECT_EQ(scalar(connection, "SELECT checksum FROM _migrations WHERE name = 'a_first'"),
              c.stored.empty() ? "" : c.stored);
    if (c.accepted) {
      ASSERT_TRUE(outcome) << outcome.error().text;
      EXPECT_EQ(scalar(connection, "SELECT count(*) FROM _migrations"), "2");
    } else {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error().text, mismatch_text("a_first"));
      // Later migrations are not looked at.
      EXPECT_EQ(scalar(connection, "SELECT count(*) FROM _migrations"), "1");
      EXPECT_EQ(scalar(connection, "SELECT count(*) FROM sqlite_master WHERE name = 'later'"), "0");
    }
  }
}

TEST_F(MigrationRunnerTest, AppliedMigrationWithCrlfLineEndsMatchesItsLfRecord) {
  const std::array<Migration, 1> lf = {
      Migration{"m", "CREATE TABLE a (x);\nCREATE TABLE b (y);\n"}};
  const std::array<Migration, 1> crlf = {
      Migration{"m", "CREATE TABLE a (x);\r\nCREATE TABLE b (y);\r\n"}};
  // Applied from the CRLF text but recorded with the checksum of the LF form, which is why both
  // texts match on the later starts.
  ASSERT_TRUE(run_migrations(connection_, crlf));
  EXPECT_TRUE(run_migrations(connection_, lf));
  EXPECT_TRUE(run_migrations(connection_, crlf));
}

TEST_F(MigrationRunnerTest, FailingBatchLeavesNoChangeNoRowAndStopsTheList) {
  // In b_bad the first two statements succeed and the third fails, so there is a new table and a
  // new row in kept to undo. c_never would work by itself and must still not run.
  const std::array<Migration, 3> list = {
      Migration{"a_ok", "CREATE TABLE kept (x);"},
      Migration{
          "b_bad",
          "CREATE TABLE half (x);\nINSERT INTO kept VALUES (1);\nINSERT INTO missing VALUES (1);"},
      Migration{"c_never", "CREATE TABLE never (x);"},
  };
  ASSERT_TRUE(connection_.execute_batch("PRAGMA foreign_keys=ON;"));
  // The second attempt starts from what the first left behind. It meets a_ok as already applied,
  // hence no log message, and must fail at b_bad in the same way; a leftover table half would
  // change the error.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    LogRecorder log("velmor_lib::db::migrations");
    auto outcome = run_migrations(connection_, list);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().text, "no such table: missing");
    EXPECT_EQ(tables(), std::vector<std::string>{"kept"});
    EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM kept"), "0");
    EXPECT_EQ(migration_rows(), std::vector<std::string>{"a_ok=" + oracle_sha256(list[0].sql)});
    // An open transaction would make the next attempt start inside it, so the rollback must be
    // complete.
    EXPECT_FALSE(connection_.in_transaction());
    EXPECT_EQ(scalar(connection_, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(log.messages(), attempt == 1 ? std::vector<std::string>{"Applied migration: a_ok"}
                                           : std::vector<std::string>{});
  }
  // Once the migration text is fixed, the next start applies it from its beginning.
  std::array<Migration, 3> fixed = list;
  // Changing this text causes no mismatch, because a failed migration has no recorded checksum to
  // compare with.
  fixed[1].sql = "CREATE TABLE half (x);\nINSERT INTO kept VALUES (1);";
  ASSERT_TRUE(run_migrations(connection_, fixed));
  EXPECT_EQ(tables(), (std::vector<std::string>{"half", "kept", "never"}));
  // One row, from the successful run. Had the two failed attempts left theirs, the count would be
  // 3.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM kept"), "1");
}

TEST_F(MigrationRunnerTest, FailingRecordRollsTheMigrationBack) {
  // The batch itself takes the name, so recording the migration fails on the UNIQUE name.
  const std::array<Migration, 1> list = {Migration{
      "m", "CREATE TABLE made (x);\nINSERT INTO _migrations (name, checksum) VALUES ('m', '');"}};
  // The batch succeeds and the runner's own insert then fails. The table made must vanish with it,
  // so the batch and its record have to share one transaction; otherwise a migration could be
  // applied but unrecorded and run again at the next start.
  auto outcome = run_migrations(connection_, list);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().text, "UNIQUE constraint failed: _migrations.name");
  EXPECT_TRUE(tables().empty());
  EXPECT_TRUE(migration_rows().empty());
}

TEST_F(MigrationRunnerTest, ForeignKeysAreOffWhileMigratingAndRestoredAfterwards) {
  // An orphan row can only be written with enforcement off.
  const std::array<Migration, 1> list = {
      Migration{"m",
                "CREATE TABLE parent (id TEXT PRIMARY KEY);\n"
                "CREATE TABLE child (p TEXT REFERENCES parent(id));\n"
                "INSERT INTO child VALUES ('orphan');\n"
                "CREATE TABLE seen AS SELECT foreign_keys AS on_during FROM pragma_foreign_keys;"}};
  // Enforcement is on before the run, so the orphan row can be inserted only if the runner turns
  // it off.
  ASSERT_TRUE(connection_.execute_batch("PRAGMA foreign_keys=ON;"));
  ASSERT_TRUE(run_migrations(connection_, list));
  EXPECT_EQ(scalar(connection_, "SELECT on_during FROM seen"), "0");
  EXPECT_EQ(scalar(connection_, "PRAGMA foreign_keys"), "1");

  // A connection that had enforcement off keeps it off.
  velmor::testing::TempHome home;
  Connection other = testing::open_scratch(home.root() / "off.db");
  // The same list on a connection that did not ask for enforcement: the runner must put back the
  // value it found, not simply switch it on.
  ASSERT_TRUE(run_migrations(other, list));
  EXPECT_EQ(scalar(other, "PRAGMA foreign_keys"), "0");
}

TEST_F(MigrationRunnerTest, OldMigrationsTableGainsAnEmptyChecksumThatStaysEmpty) {
  // A table without a checksum column, holding one name from the list and one that is not in it.
  // The table first is created empty here, so running a_first again would fail on the existing
  // table.
  ASSERT_TRUE(connection_.execute_batch(
      "CREATE TABLE _migrations (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
      "applied_at TEXT NOT NULL DEFAULT (datetime('now')));"
      "CREATE TABLE first (x TEXT);"
      "INSERT INTO _migrations (name, applied_at) VALUES ('a_first', '2024-01-01 00:00:00'), "
      "('z_unknown', '2024-01-02 00:00:00');"));
  // The first start adds the column and the second finds it already there; both must give the same
  // rows.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_TRUE(run_migrations(connection_, kList));
    // Both old rows keep an empty checksum and their old times, and the unknown name is neither
    // removed nor refused. The new rows take ids 3 and 4; their times depend on the clock, so the
    // expected text reads them back from the table.
    EXPECT_EQ(rows(connection_, "SELECT name, checksum, applied_at FROM _migrations ORDER BY id"),
              (std::vector<std::string>{
                  "a_first||2024-01-01 00:00:00", "z_unknown||2024-01-02 00:00:00",
                  "b_second|" + oracle_sha256("CREATE TABLE second (x TEXT);\n") + "|" +
                      scalar(connection_, "SELECT applied_at FROM _migrations WHERE id = 3"),
                  "c_third|" + oracle_sha256(kList[2].sql) + "|" +
                      scalar(connection_, "SELECT applied_at FROM _migrations WHERE id = 4")}));
  }
  // The first migration was taken as applied: its batch did not run again.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM first"), "0");
  // Checks the form of a new row's time, since the comparison above takes that value from the row
  // itself. GLOB yields 1 when the whole text matches.
  EXPECT_EQ(scalar(connection_,
                   "SELECT applied_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
                   "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' FROM _migrations WHERE id = 4"),
            "1");
}

TEST(ShippedMigrationsTest, TextsLeaveTransactionsAndForeignKeysToTheRunner) {
  for (const Migration& migration : MIGRATIONS) {
    SCOPED_TRACE(std::string(migration.name));
    // Upper-cased so that keywords written in lower or mixed case are found too.
    std::string upper(migration.sql);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A COMMIT or ROLLBACK inside a text would end the runner's transaction early and break the
    // joint commit with the record. The search is for plain substrings, so a word in an SQL
    // comment, a longer identifier or the BEGIN of a trigger body fails this test as well.
    for (const char* word : {"BEGIN", "COMMIT", "ROLLBACK", "PRAGMA", "_MIGRATIONS"}) {
      EXPECT_EQ(upper.find(word), std::string::npos) << word;
    }
    // Without carriage returns the text is its own LF form, so the checksum is that of the bytes
    // as they stand.
    EXPECT_EQ(migration.sql.find('\r'), std::string::npos);
  }
}

TEST(ShippedMigrationsTest, NamesAreTheFixedListInOrder) {
  // Names are what a database remembers, so a renamed migration would look new and run again. The
  // numbers have gaps, at 005, 008 and 035, and must not be closed up. A new migration needs its
  // name added here, in its place in the order.
  const std::vector<std::string> expected = {"001_initial_schema",
                                             "002_local_management",
                                             "003_local_versions",
                                             "004_local_audit_events",
                                             "006_local_skill_pack_applications",
                                             "007_local_sync_recovery",
                                             "009_local_claim_owner",
                                             "010_local_skill_scan_state",
                                             "011_drop_tool_config_memory",
                                             "012_drop_skill_pack_set",
                                             "013_drop_market_tables",
                                             "014_local_baseline_workspace",
                                             "015_local_semver_version_no",
                                             "016_local_clear_orphan_baselines",
                                             "017_drop_official_market_provenance",
                                             "018_sync_job_scope",
                                             "019_disable_automatic_sync_jobs",
                                             "020_domain_state_constraints",
                                             "021_local_library",
                                             "022_local_library_target_model",
                                             "023_drop_legacy_claims",
                                             "024_drop_legacy_baselines",
                                             "025_project_deployment_uniqueness",
                                             "026_drop_deploy_mode_preference",
                                             "027_skill_icon_provenance",
                                             "028_strip_verbatim_path_prefix",
                                             "029_library_skill_attributions",
                                             "030_skill_display_metadata",
                                             "031_library_skill_tags",
                                             "032_skill_icon_staging",
                                             "033_library_skill_listing_sync",
                                             "034_library_rel_path",
                                             "036_system_asset_cache",
                                             "037_normalize_deployment_paths",
                                             "038_normalize_project_root",
                                             "039_creator_workspace_attributions"};
  std::vector<std::string> names;
  for (const Migration& migration : MIGRATIONS) names.emplace_back(migration.name);
  EXPECT_EQ(names, expected);
  // The mark counts in the checksum. Dropping it from the first text would give a mismatch in
  // databases that recorded the digest with it.
  EXPECT_TRUE(MIGRATIONS[0].sql.starts_with("\xEF\xBB\xBF"));
}

}  // namespace
}  // namespace velmor::db
