// Opening the connection and running statement batches.
#include "db/connection.h"

#include <sqlite3.h>

#include <string>

#include "db/engine_error.h"
#include "db/statement_cache.h"

namespace velmor::db {

// Owns one SQLite handle and a shared cache of compiled statements. Both ways of running SQL,
// prepare and execute_batch, ask the cache first and compile only when it has no idle statement
// for the text. SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so callers
// must keep two threads from using it at once.
Result<Connection> Connection::open(const std::filesystem::path& file) {
  sqlite3* handle = nullptr;
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
  // Even a failed open usually hands back a handle, which carries the message and must be closed.
  Connection connection(handle);
  if (code != SQLITE_OK) {
    if (handle == nullptr) return fail(engine_error_for_code(code));
    return fail(engine_error(handle));
  }
  sqlite3_extended_result_codes(handle, 1);
  // A statement that meets another connection's lock retries for up to 5000 ms before it fails as
  // busy.
  sqlite3_busy_timeout(handle, 5000);
  connection.statements_ = std::make_shared<StatementCache>();
  return connection;
}

Connection::~Connection() { close(); }

// The cache goes first because its statements belong to the handle. sqlite3_close_v2 tolerates
// statements still in use and frees the connection after the last one is finalized. Both members
// end up empty, so closing again, or destroying a moved-from connection, does nothing.
void Connection::close() {
  if (statements_) statements_->close();
  statements_.reset();
  if (handle_ != nullptr) sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), statements_(std::move(other.statements_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // Without this test, self-assignment would close the very handle it is about to take over.
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    statements_ = std::move(other.statements_);
  }
  return *this;
}

Result<void> Connection::execute_batch(std::string_view sql) {
  // A batch of one statement (beginning, ending or rolling back a transaction) is kept compiled.
  const StatementCache::Taken taken =
      statements_ ? statements_->take(sql) : StatementCache::Taken{};
  if (taken.idle != nullptr) {
    Statement kept(taken.idle, statements_, taken.key);
    if (auto done = kept.execute(); !done) return fail(done.error());
    return {};
  }
  const char* rest = sql.data();
  const char* end = sql.data() + sql.size();
  // Each statement is compiled only after the one before it has run, so it can use a table created
  // earlier in the batch. A failure stops the batch without undoing earlier statements.
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle_, rest, static_cast<int>(end - rest), &raw, &tail) != SQLITE_OK) {
      return fail(engine_error(handle_));
    }
    // A trailing stretch of blanks or comments compiles to no statement.
    if (raw == nullptr) break;
    // The key stands for the whole text, so only a statement that makes up the whole text may
    // carry it. "BEGIN; " qualifies, as only a blank follows; "BEGIN; DELETE FROM t" does not, or
    // a later run of that text would execute BEGIN alone.
    const bool whole_batch = rest == sql.data() && taken.key != nullptr &&
                             std::string_view(tail, static_cast<size_t>(end - tail))
                                     .find_first_not_of(" \t\r\n") == std::string_view::npos;
    Statement statement =
        whole_batch ? Statement(raw, statements_, taken.key) : Statement(raw);
    if (auto done = statement.execute(); !done) return fail(done.error());
    rest = tail;
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  const StatementCache::Taken taken =
      statements_ ? statements_->take(sql) : StatementCache::Taken{};
  if (taken.idle != nullptr) return Statement(taken.idle, statements_, taken.key);
  sqlite3_stmt* raw = nullptr;
  const unsigned flags = taken.key != nullptr ? SQLITE_PREPARE_PERSISTENT : 0;
  // The null tail argument means that text after the first statement is silently ignored.
  if (sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()), flags, &raw,
                         nullptr) != SQLITE_OK) {
    return fail(engine_error(handle_));
  }
  // Blank SQL prepares to no statement; treat it like the engine's own complaint about it.
  if (raw == nullptr) return fail(engine_error_for_code(SQLITE_MISUSE));
  if (taken.key == nullptr) return Statement(raw);
  return Statement(raw, statements_, taken.key);
}

// Autocommit is off only inside a transaction. SQLite can roll back by itself after some errors,
// and this then returns false.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

// The call gives -1 for an unknown database name, so only 1 counts as read-only.
bool Connection::read_only() const { return sqlite3_db_readonly(handle_, "main") == 1; }

}  // namespace velmor::db
