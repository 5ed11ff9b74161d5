// Transaction and savepoint guards: nothing survives an early return, and row functions given the
// transaction's connection take part in it.
#include "db/transaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::rows;
using testing::scalar;

// A row function as the row-function modules write them: borrows the connection, opens nothing.
Result<void> insert_name(Connection& connection, std::string_view name) {
  auto inserted = connection.execute("INSERT INTO t (name) VALUES (?1)", name);
  // Only the error is passed on; whatever execute returns on success is dropped, as callers need
  // no more than success or failure.
  if (!inserted) return fail(inserted.error());
  return {};
}

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(connection_.execute_batch(
        "PRAGMA foreign_keys=ON;"
        "CREATE TABLE t (name TEXT PRIMARY KEY);"
        "CREATE TABLE child (parent TEXT REFERENCES t(name) DEFERRABLE INITIALLY DEFERRED);"
        "INSERT INTO t VALUES ('kept');"));
  }
  std::vector<std::string> names() { return rows(connection_, "SELECT name FROM t ORDER BY name"); }

  velmor::testing::TempHome home_;
  // Declared after home_, so the connection is closed before the temporary folder goes away.
  Connection connection_ = testing::open_scratch(home_.root() / "scratch.db");
};

TEST_F(TransactionTest, CommitKeepsAndDroppingRollsBack) {
  {
    // No commit follows in this block, so leaving it has to roll the insert back.
    auto transaction = Transaction::begin(connection_);
    ASSERT_TRUE(transaction);
    EXPECT_TRUE(connection_.in_transaction());
    ASSERT_TRUE(insert_name(transaction->connection(), "dropped"));
    // Two rows: 'kept' from SetUp and the uncommitted 'dropped'.
    EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM t"), "2");  // visible inside
  }
  EXPECT_FALSE(connection_.in_transaction());
  EXPECT_EQ(names(), std::vector<std::string>{"kept"});

  auto transaction = Transaction::begin(connection_);
  ASSERT_TRUE(transaction);
  ASSERT_TRUE(insert_name(transaction->connection(), "committed"));
  ASSERT_TRUE(transaction->commit());
  EXPECT_FALSE(connection_.in_transaction());
  EXPECT_EQ(names(), (std::vector<std::string>{"committed", "kept"}));
}

TEST_F(TransactionTest, AFailedStepInsideLeavesNothingAfterTheEarlyReturn) {
  // The guard lives inside the lambda, so each early return destroys it before the outcome is
  // checked outside.
  auto work = [&]() -> Result<void> {
    auto transaction = Transaction::begin(connection_);
    if (!transaction) return fail(transaction.error());
    if (auto first = insert_name(transaction->connection(), "first"); !first) return first;
    // 'kept' already exists, so this insert breaks the primary key after 'first' has gone in. The
    // rollback has to take 'first' away again.
    if (auto second = insert_name(transaction->connection(), "kept"); !second) return second;
    return transaction->commit();
  };
  auto outcome = work();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().text, "UNIQUE constraint failed: t.name");
  EXPECT_EQ(names(), std::vector<std::string>{"kept"});
}

TEST_F(TransactionTest, AFailedCommitIsRolledBackWhenDropped) {
  {
    auto transaction = Transaction::begin(connection_);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(insert_name(transaction->connection(), "with orphan"));
    // The missing parent is accepted for now, because the reference is checked only at commit.
    ASSERT_TRUE(connection_.execute("INSERT INTO child VALUES ('nobody')"));
    auto committed = transaction->commit();
    ASSERT_FALSE(committed.has_value());
    EXPECT_EQ(committed.error().text, "FOREIGN KEY constraint failed");
    // SQLite leaves the transaction open when a commit fails on a deferred foreign key. The guard
    // must therefore not count itself finished after a failed commit, or the connection would stay
    // inside the transaction.
    EXPECT_TRUE(connection_.in_transaction());
  }
  EXPECT_FALSE(connection_.in_transaction());
  EXPECT_EQ(names(), std::vector<std::string>{"kept"});
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM child"), "0");
}

TEST_F(TransactionTest, ASecondBeginFailsWithTheEngineText) {
  auto outer = Transaction::begin(connection_);
  ASSERT_TRUE(outer);
  auto inner = Transaction::begin(connection_);
  ASSERT_FALSE(inner.has_value());
  EXPECT_EQ(inner.error().text, "cannot start a transaction within a transaction");
  // The failed second begin must leave the outer transaction open, since it never owned one.
  EXPECT_TRUE(connection_.in_transaction());
}

TEST_F(TransactionTest, SavepointUndoesOnlyItsOwnPart) {
  auto transaction = Transaction::begin(connection_);
  ASSERT_TRUE(transaction);
  ASSERT_TRUE(insert_name(connection_, "before"));
  {
    // Dropped without release, this savepoint takes back 'undone' but neither 'before' nor the
    // transaction around it.
    auto savepoint = Savepoint::begin(connection_);
    ASSERT_TRUE(savepoint);
    ASSERT_TRUE(insert_name(savepoint->connection(), "undone"));
  }
  EXPECT_TRUE(connection_.in_transaction());
  {
    auto savepoint = Savepoint::begin(connection_);
    ASSERT_TRUE(savepoint);
    ASSERT_TRUE(insert_name(connection_, "released"));
    // Release only merges the part into the outer transaction; the commit below is what makes
    // 'released' permanent.
    ASSERT_TRUE(savepoint->release());
  }
  ASSERT_TRUE(transaction->commit());
  EXPECT_EQ(names(), (std::vector<std::string>{"before", "kept", "released"}));
}

TEST_F(TransactionTest, SavepointOutsideATransactionActsAsOne) {
  {
    // With no transaction open, SQLite starts one for the outermost savepoint, and releasing that
    // savepoint commits.
    auto savepoint = Savepoint::begin(connection_);
    ASSERT_TRUE(savepoint);
    EXPECT_TRUE(connection_.in_transaction());
    ASSERT_TRUE(insert_name(connection_, "undone"));
  }
  // Rolling back to a savepoint alone would leave it, and so the transaction, open. Dropping the
  // guard has to end both.
  EXPECT_FALSE(connection_.in_transaction());
  {
    auto savepoint = Savepoint::begin(connection_);
    ASSERT_TRUE(savepoint);
    ASSERT_TRUE(insert_name(connection_, "released"));
    ASSERT_TRUE(savepoint->release());
  }
  EXPECT_FALSE(connection_.in_transaction());
  EXPECT_EQ(names(), (std::vector<std::string>{"kept", "released"}));
}

}  // namespace
}  // namespace velmor::db
