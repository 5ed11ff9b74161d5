// Opening velmor.db (WAL, foreign keys, every migration once) and the DatabaseState lock with its
// poison.
#include "db/db.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/db_test_support.h"
#include "db/migrations.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::LogRecorder;
using testing::oracle_sha256;
using testing::rows;
using testing::scalar;

std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Reads to the end of the stream whatever the bytes are; a file that cannot be opened gives an
  // empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A first start finds no file, or the empty file an earlier start left when it was cut short.
TEST(OpenDatabaseTest, FirstOpenCreatesTheFileAndAppliesEveryMigrationInOrder) {
  for (const bool empty_file_first : {false, true}) {
    SCOPED_TRACE(empty_file_first ? "empty file" : "no file");
    velmor::testing::TempHome home;
    // The temporary stream creates a file of zero bytes and closes it at once. SQLite takes such a
    // file for a new, empty database.
    if (empty_file_first) std::ofstream(home.root() / "velmor.db");
    // The recorders must be attached before open_database runs, as they catch nothing logged
    // earlier. Separate targets keep the line for each migration apart from the final summary.
    LogRecorder migrations_log("velmor_lib::db::migrations");
    LogRecorder db_log("velmor_lib::db");
    auto connection = open_database(home.root());
    ASSERT_TRUE(connection) << connection.error().text;

    const auto file = home.root() / "velmor.db";
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(scalar(*connection, "PRAGMA journal_mode"), "wal");
    // Commits go to the log without waiting for the disk (1 is NORMAL).
    EXPECT_EQ(scalar(*connection, "PRAGMA synchronous"), "1");
    EXPECT_EQ(scalar(*connection, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(scalar(*connection, "PRAGMA busy_timeout"), "5000");

    std::vector<std::string> expected_rows;
    std::vector<std::string> expected_log;
    for (const Migration& migration : MIGRATIONS) {
      // The shipped texts have LF line ends, so the checksum is the digest of the text as it is.
      expected_rows.push_back(std::string(migration.name) + "|" + oracle_sha256(migration.sql));
      expected_log.push_back("Applied migration: " + std::string(migration.name));
    }
    // Ordering by id gives the order in which the migrations were recorded, so this checks the
    // sequence as well as names and digests. The "|" matches the way rows() joins columns.
    EXPECT_EQ(rows(*connection, "SELECT name, checksum FROM _migrations ORDER BY id"),
              expected_rows);
    EXPECT_EQ(migrations_log.messages(), expected_log);
    EXPECT_EQ(db_log.messages(),
              std::vector<std::string>{"Database initialized at " + file.string()});
    // sqlite_master keeps the text of the table definition. The doubled quotes stand for single
    // ones inside the SQL string, so the pattern looks for 'creator' with its quotes.
    EXPECT_EQ(scalar(*connection,
                     "SELECT count(*) FROM sqlite_master WHERE name = "
                     "'library_skill_attributions' AND sql LIKE '%''creator''%'"),
              "1");
    EXPECT_EQ(scalar(*connection, "PRAGMA integrity_check"), "ok");
  }
}

TEST(OpenDatabaseTest, LaterOpenAppliesAndChangesNothing) {
  velmor::testing::TempHome home;
  std::vector<std::string> before;
  {
    auto first = open_database(home.root());
    ASSERT_TRUE(first) << first.error().text;
    // applied_at is included so that a migration recorded a second time would show up by its new
    // time.
    before = rows(*first, "SELECT id, name, checksum, applied_at FROM _migrations ORDER BY id");
  }
  LogRecorder migrations_log("velmor_lib::db::migrations");
  auto second = open_database(home.root());
  ASSERT_TRUE(second) << second.error().text;
  EXPECT_TRUE(migrations_log.messages().empty());
  EXPECT_EQ(scalar(*second, "PRAGMA journal_mode"), "wal");
  // WAL mode is stored in the database file, but synchronous belongs to the connection and has to
  // be set again on every open.
  EXPECT_EQ(scalar(*second, "PRAGMA synchronous"), "1");
  EXPECT_EQ(rows(*second, "SELECT id, name, checksum, applied_at FROM _migrations ORDER BY id"),
            before);
}

TEST(OpenDatabaseTest, FailuresAreSqliteErrorsAndLeaveTheFileAlone) {
  struct Case {
    const char* name;
    std::string content;  // written as velmor.db before opening
    const char* text;
  } cases[] = {
      {"not a database", std::string(4096, 'x'), "sqlite error: file is not a database"},
      {"a text file", "CREATE TABLE x (y);\n", "sqlite error: file is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmor::testing::TempHome home;
    const auto file = home.root() / "velmor.db";
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before the database is opened.
    std::ofstream(file, std::ios::binary) << c.content;
    auto connection = open_database(home.root());
    ASSERT_FALSE(connection.has_value());
    EXPECT_EQ(connection.error().text, c.text);
    // A byte comparison shows that the refused open neither replaced the file nor wrote a header
    // into it.
    EXPECT_EQ(file_bytes(file), c.content);
  }
  velmor::testing::TempHome home;
  auto missing_folder = open_database(home.root() / "missing");
  ASSERT_FALSE(missing_folder.has_value());
  EXPECT_EQ(missing_folder.error().text, "sqlite error: unable to open database file");
}

TEST(OpenDatabaseTest, AChangedMigrationStopsTheRunAndLeavesForeignKeysOn) {
  velmor::testing::TempHome home;
  {
    auto first = open_database(home.root());
    ASSERT_TRUE(first);
    // What an edited migration text looks like from the database's side, plus one later
    // migration forgotten so that the run would have work left after the changed one.
    ASSERT_TRUE(first->execute(
        "UPDATE _migrations SET checksum = ?1 WHERE name = '022_local_library_target_model'",
        oracle_sha256("an edited text")));
    ASSERT_TRUE(first->execute(
        "DELETE FROM _migrations WHERE name = '039_creator_workspace_attributions'"));
  }
  auto reopened = open_database(home.root());
  ASSERT_FALSE(reopened.has_value());
  EXPECT_EQ(reopened.error().text,
            "sqlite error: migration 022_local_library_target_model checksum mismatch: "
            "迁移文件内容与已应用版本不一致");
  // open_database would refuse this file again, so the plain connection is used to look inside.
  Connection look = testing::open_scratch(home.root() / "velmor.db");
  // The run stopped at 022 and did not go on to 039, so the deleted record is still absent.
  EXPECT_EQ(scalar(look, "SELECT count(*) FROM _migrations"), std::to_string(kMigrationCount - 1));
}

TEST(DatabaseErrorTest, TextFormsOfTheThreeVariants) {
  EXPECT_EQ(sqlite_error(Error{"Query returned no rows"}).text,
            "sqlite error: Query returned no rows");
  EXPECT_EQ(json_error("expected value").text, "json error: expected value");
  EXPECT_EQ(database_message_error("本地版本写入失败").text, "database error: 本地版本写入失败");
}

TEST(DatabaseStateTest, LockIsExclusiveAndPoisonedByAFailureInside) {
  velmor::testing::TempHome home;
  auto connection = open_database(home.root());
  ASSERT_TRUE(connection);
  DatabaseState state(std::move(*connection));

  // Exclusive: a second taker waits until the first guard is gone.
  std::atomic<bool> second_has_it{false};
  // Declared outside the block so that it can be joined after the guard is gone. Joining inside
  // would deadlock, since the thread waits for that same guard.
  std::thread second;
  {
    auto guard = state.lock();
    ASSERT_TRUE(guard);
    second = std::thread([&] {
      auto other = state.lock();
      second_has_it = other.has_value();
    });
    // The pause gives the thread time to reach the lock. A slow thread cannot make the check below
    // fail, because the flag turns true only once the lock has been obtained.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second_has_it.load());
    // The first star unwraps the result and the second reaches the connection behind the guard.
    EXPECT_EQ(scalar(**guard, "SELECT count(*) FROM library_skills"), "0");
  }
  second.join();
  EXPECT_TRUE(second_has_it.load());

  // A task that throws while holding the guard poisons the state for good.
  try {
    auto guard = state.lock();
    ASSERT_TRUE(guard);
    // The exception leaves the block with a transaction still open, the kind of half-finished work
    // a later task must not continue.
    ASSERT_TRUE((*guard)->execute_batch("BEGIN DEFERRED"));
    throw std::runtime_error("task failed");
  } catch (const std::runtime_error&) {
  }
  // Two attempts show that reporting the poison does not clear it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto poisoned = state.lock();
    ASSERT_FALSE(poisoned.has_value());
    EXPECT_EQ(poisoned.error().text, "poisoned lock: another task failed inside");
  }
}

}  // namespace
}  // namespace velmor::db
