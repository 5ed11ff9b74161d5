// Statements kept compiled between uses: a kept statement starts over with no values bound, two
// live uses of one text stay apart, and a statement kept across a schema change or outliving its
// connection still behaves.
#include "db/statement_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_test_support.h"
#include "db/transaction.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

constexpr std::string_view kNames = "SELECT name FROM t ORDER BY id";

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(connection_.execute_batch(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); "
        "INSERT INTO t (name) VALUES ('a'), ('b'), ('c');"));
  }
  std::string first_name() {
    auto statement = connection_.prepare(kNames);
    EXPECT_TRUE(statement);
    auto stepped = statement->step();
    EXPECT_TRUE(stepped && *stepped);
    return statement->row().text(0).value_or("<error>");
  }

  velmor::testing::TempHome home_;
  Connection connection_ = testing::open_scratch(home_.root() / "scratch.db");
};

TEST_F(StatementCacheTest, AKeptStatementStartsOverWithNothingBound) {
  // Stepped once and dropped: the next use must start at the first row again.
  EXPECT_EQ(first_name(), "a");
  EXPECT_EQ(first_name(), "a");

  const std::string_view count = "SELECT count(*) FROM t WHERE name IS ?1";
  auto counted = [&](std::optional<std::string> name) {
    auto statement = connection_.prepare(count);
    EXPECT_TRUE(statement);
    if (name) {
      EXPECT_TRUE(statement->bind(1, *name));
    }
    auto stepped = statement->step();
    EXPECT_TRUE(stepped && *stepped);
    return statement->row().integer(0).value_or(-1);
  };
  EXPECT_EQ(counted("b"), 1);
  // Nothing bound this time: the value of the last use must not linger.
  EXPECT_EQ(counted(std::nullopt), 0);
}

TEST_F(StatementCacheTest, TwoLiveUsesOfOneTextStayApart) {
  auto outer = connection_.prepare(kNames);
  ASSERT_TRUE(outer);
  std::vector<std::string> pairs;
  while (outer->step().value_or(false)) {
    const std::string name = outer->row().text(0).value_or("");
    auto inner = connection_.query_all(kNames, [](const Row& row) { return row.text(0); });
    ASSERT_TRUE(inner);
    pairs.push_back(name + std::to_string(inner->size()));
  }
  EXPECT_EQ(pairs, (std::vector<std::string>{"a3", "b3", "c3"}));
}

TEST_F(StatementCacheTest, KeptStatementsNeitherBlockCommitsNorSchemaChanges) {
  EXPECT_EQ(first_name(), "a");
  {
    auto transaction = Transaction::begin(connection_);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(connection_.execute("INSERT INTO t (name) VALUES (?1)", std::string("d")));
    ASSERT_TRUE(transaction->commit());
  }
  ASSERT_TRUE(connection_.execute_batch("ALTER TABLE t ADD COLUMN extra TEXT DEFAULT 'x'"));
  auto all = connection_.prepare("SELECT * FROM t ORDER BY id");
  ASSERT_TRUE(all);
  ASSERT_TRUE(all->step().value_or(false));
  EXPECT_EQ(all->row().column_count(), 3);
  all = Statement(nullptr);
  // The kept statement compiled before the column was dropped again follows the new schema.
  ASSERT_TRUE(connection_.execute_batch("DROP TABLE t; CREATE TABLE t (id INTEGER PRIMARY KEY, "
                                        "name TEXT, other TEXT, more TEXT);"));
  all = *connection_.prepare("SELECT * FROM t ORDER BY id");
  EXPECT_FALSE(all->step().value_or(true));
  EXPECT_EQ(all->row().column_count(), 4);
}

TEST_F(StatementCacheTest, AStatementMayOutliveItsConnection) {
  auto statement = connection_.prepare(kNames);
  ASSERT_TRUE(statement);
  ASSERT_TRUE(statement->step().value_or(false));
  connection_ = testing::open_scratch(home_.root() / "other.db");
  EXPECT_EQ(statement->row().text(0).value_or(""), "a");
  // Dropped after its connection closed: finalized, never kept.
  *statement = Statement(nullptr);
  EXPECT_TRUE(connection_.execute_batch("CREATE TABLE u (x)"));
}

TEST_F(StatementCacheTest, BatchesOfOneAndOfManyStatementsRunWhole) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(connection_.execute_batch("INSERT INTO t (name) VALUES ('e')"));
    ASSERT_TRUE(connection_.execute_batch(
        "INSERT INTO t (name) VALUES ('f'); INSERT INTO t (name) VALUES ('g');"));
  }
  auto names = connection_.query_all(kNames, [](const Row& row) { return row.text(0); });
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"a", "b", "c", "e", "f", "g", "e", "f", "g"}));
}

}  // namespace
}  // namespace velmor::db
