// Transactions and savepoints as guards: they roll back unless explicitly committed, so every
// early return on an error leaves the database as it was.
#pragma once

#include "base/result.h"
#include "db/connection.h"

namespace velmor::db {

// "BEGIN DEFERRED" ... "COMMIT"; "ROLLBACK" when dropped uncommitted, including after a failed
// COMMIT. Row functions given connection() take part in it. Requires: DB lock held for its life.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection);

  ~Transaction();
  Transaction(Transaction&& other) noexcept;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;

  // Commits; on failure the transaction stays open and is rolled back when dropped.
  Result<void> commit();
  Connection& connection() { return *connection_; }

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
  bool finished_ = false;
};

// A savepoint, usable inside or outside a transaction: release() keeps its changes; dropping it
// unreleased undoes only what happened since it was set.
class Savepoint {
 public:
  static Result<Savepoint> begin(Connection& connection);

  ~Savepoint();
  Savepoint(Savepoint&& other) noexcept;
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  Savepoint& operator=(Savepoint&&) = delete;

  Result<void> release();
  Connection& connection() { return *connection_; }

 private:
  explicit Savepoint(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
  bool finished_ = false;
};

}  // namespace velmor::db
