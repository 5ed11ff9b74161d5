// Opening the connection and running statement batches.
#include "db/connection.h"

#include <sqlite3.h>

#include <string>

#include "db/engine_error.h"

namespace velmor::db {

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
  sqlite3_busy_timeout(handle, 5000);
  return connection;
}

Connection::~Connection() {
  if (handle_ != nullptr) sqlite3_close_v2(handle_);
}

Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) sqlite3_close_v2(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Result<void> Connection::execute_batch(std::string_view sql) {
  const char* rest = sql.data();
  const char* end = sql.data() + sql.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle_, rest, static_cast<int>(end - rest), &raw, &tail) != SQLITE_OK) {
      return fail(engine_error(handle_));
    }
    // A trailing stretch of blanks or comments compiles to no statement.
    if (raw == nullptr) break;
    Statement statement(raw);
    if (auto done = statement.execute(); !done) return fail(done.error());
    rest = tail;
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
      SQLITE_OK) {
    return fail(engine_error(handle_));
  }
  // Blank SQL prepares to no statement; treat it like the engine's own complaint about it.
  if (raw == nullptr) return fail(engine_error_for_code(SQLITE_MISUSE));
  return Statement(raw);
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

bool Connection::read_only() const { return sqlite3_db_readonly(handle_, "main") == 1; }

}  // namespace velmor::db
