// Transaction and savepoint guards. A failed roll-back is logged and never replaces the error
// that caused it.
#include "db/transaction.h"

#include <utility>

#include "base/log.h"

namespace velmor::db {
namespace {

// One fixed name serves every savepoint: nested ones shadow the outer ones, and the name never
// comes from input.
constexpr std::string_view kSavepoint = "SAVEPOINT velmor_savepoint";
constexpr std::string_view kRelease = "RELEASE velmor_savepoint";
constexpr std::string_view kRollbackTo = "ROLLBACK TO velmor_savepoint";

void warn_rollback_failed(const Error& error) {
  logger("velmor_lib::db")->warn("rollback failed: {}", error.text);
}

}  // namespace

Result<Transaction> Transaction::begin(Connection& connection) {
  if (auto begun = connection.execute_batch("BEGIN DEFERRED"); !begun) return fail(begun.error());
  return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(other.connection_), finished_(std::exchange(other.finished_, true)) {}

Transaction::~Transaction() {
  // Some failures (a full disk, an interrupt) make the engine end the transaction itself; then
  // there is nothing left to roll back.
  if (finished_ || !connection_->in_transaction()) return;
  if (auto rolled_back = connection_->execute_batch("ROLLBACK"); !rolled_back) {
    warn_rollback_failed(rolled_back.error());
  }
}

Result<void> Transaction::commit() {
  if (auto committed = connection_->execute_batch("COMMIT"); !committed) return committed;
  finished_ = true;
  return {};
}

Result<Savepoint> Savepoint::begin(Connection& connection) {
  if (auto set = connection.execute_batch(kSavepoint); !set) return fail(set.error());
  return Savepoint(connection);
}

Savepoint::Savepoint(Savepoint&& other) noexcept
    : connection_(other.connection_), finished_(std::exchange(other.finished_, true)) {}

Savepoint::~Savepoint() {
  if (finished_ || !connection_->in_transaction()) return;
  // ROLLBACK TO keeps the savepoint on the stack; RELEASE then removes it (and ends the
  // transaction when the savepoint opened it).
  auto undone = connection_->execute_batch(kRollbackTo);
  if (undone) undone = connection_->execute_batch(kRelease);
  if (!undone) warn_rollback_failed(undone.error());
}

Result<void> Savepoint::release() {
  if (auto released = connection_->execute_batch(kRelease); !released) return released;
  finished_ = true;
  return {};
}

}  // namespace velmor::db
