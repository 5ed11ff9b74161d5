// A new database written from the built image is the database the shipped migrations make when
// they run one by one: same schema text, same `_migrations` rows, same engine settings.
#include "db/new_database_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/migration_runner.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::open_scratch;
using testing::rows;
using testing::scalar;

// What must match between two databases: every schema entry, the runner's records without their
// times, the sequence, and the settings stored in the file.
std::vector<std::string> fingerprint(Connection& connection) {
  std::vector<std::string> all =
      rows(connection, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  for (const auto& row : rows(connection, "SELECT id, name, checksum FROM _migrations ORDER BY id"))
    all.push_back(row);
  for (const auto& row : rows(connection, "SELECT name, seq FROM sqlite_sequence"))
    all.push_back(row);
  for (const char* setting : {"PRAGMA user_version", "PRAGMA page_size", "PRAGMA auto_vacuum",
                              "PRAGMA encoding", "PRAGMA journal_mode"}) {
    all.push_back(std::string(setting) + "=" + scalar(connection, setting));
  }
  return all;
}

TEST(NewDatabaseImageTest, MatchesTheMigrationsRunOneByOne) {
  velmor::testing::TempHome home;
  Connection from_image = open_scratch(home.root() / "image.db");
  Connection stepwise = open_scratch(home.root() / "stepwise.db");
  for (Connection* connection : {&from_image, &stepwise}) {
    ASSERT_TRUE(connection->execute_batch("PRAGMA journal_mode=WAL;"));
  }
  // The shipped list itself uses the image; an equal copy of it is run migration by migration.
  const std::vector<Migration> copy(MIGRATIONS.begin(), MIGRATIONS.end());
  ASSERT_TRUE(run_migrations(from_image));
  ASSERT_TRUE(run_migrations(stepwise, copy));
  EXPECT_EQ(fingerprint(from_image), fingerprint(stepwise));
  EXPECT_EQ(scalar(from_image, "PRAGMA integrity_check"), "ok");
  // Stamped when written, like rows inserted now.
  EXPECT_EQ(scalar(from_image,
                   "SELECT count(*) FROM _migrations "
                   "WHERE abs(julianday(applied_at) - julianday('now')) * 86400 > 60"),
            "0");
}

TEST(NewDatabaseImageTest, IsNotWrittenForAnotherList) {
  velmor::testing::TempHome home;
  Connection connection = open_scratch(home.root() / "other.db");
  std::vector<Migration> changed(MIGRATIONS.begin(), MIGRATIONS.end());
  const std::string edited = std::string(changed.back().sql) + "\n-- edited\n";
  changed.back().sql = edited;
  const std::vector<std::vector<Migration>> lists = {
      std::vector<Migration>(MIGRATIONS.begin(), MIGRATIONS.end() - 1),  // one missing
      changed,                                                           // one text changed
  };
  for (const auto& list : lists) {
    auto written = write_new_database_image(connection, list);
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_FALSE(*written);
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM sqlite_master"), "0");
  }
  auto written = write_new_database_image(connection, MIGRATIONS);
  ASSERT_TRUE(written) << written.error().text;
  EXPECT_TRUE(*written);
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM _migrations"),
            std::to_string(MIGRATIONS.size()));
}

// A first start writes the image as the file itself: the same database as one migrated step by
// step, in write-ahead-log form, stamped now, and never written over an existing file.
TEST(NewDatabaseImageTest, IsWrittenAsTheNewFileOnlyWhenNothingIsThere) {
  velmor::testing::TempHome home;
  Connection stepwise = open_scratch(home.root() / "stepwise.db");
  ASSERT_TRUE(stepwise.execute_batch("PRAGMA journal_mode=WAL;"));
  const std::vector<Migration> copy(MIGRATIONS.begin(), MIGRATIONS.end());
  ASSERT_TRUE(run_migrations(stepwise, copy));

  const std::filesystem::path folder = home.root() / "data";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(create_database_from_image(folder / "velmor.db", MIGRATIONS));
  {
    Connection created = open_scratch(folder / "velmor.db");
    EXPECT_EQ(fingerprint(created), fingerprint(stepwise));
    EXPECT_EQ(scalar(created, "PRAGMA integrity_check"), "ok");
    ASSERT_TRUE(stamp_image_migrations(created, MIGRATIONS));
    EXPECT_EQ(scalar(created,
                     "SELECT count(*) FROM _migrations "
                     "WHERE abs(julianday(applied_at) - julianday('now')) * 86400 > 60"),
              "0");
    ASSERT_TRUE(created.execute("CREATE TABLE kept (x)"));
  }
  // Now a database stands there: it is opened as it is.
  EXPECT_FALSE(create_database_from_image(folder / "velmor.db", MIGRATIONS));
  Connection again = open_scratch(folder / "velmor.db");
  EXPECT_EQ(scalar(again, "SELECT count(*) FROM sqlite_master WHERE name = 'kept'"), "1");

  // Another list makes no file.
  const std::vector<Migration> shorter(MIGRATIONS.begin(), MIGRATIONS.end() - 1);
  EXPECT_FALSE(create_database_from_image(folder / "other.db", shorter));
  EXPECT_FALSE(std::filesystem::exists(folder / "other.db"));
}

}  // namespace
}  // namespace velmor::db
