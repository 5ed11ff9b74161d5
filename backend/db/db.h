// The database file velmor.db: opening it at start-up, and DatabaseState, through which every
// command reaches the one connection.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/poisonable_mutex.h"
#include "base/result.h"
#include "db/connection.h"
#include "db/database_error.h"

namespace velmor::db {

inline constexpr std::string_view kDatabaseFileName = "velmor.db";

// Opens `app_data_dir`/velmor.db (created when missing), switches on WAL (commits at the NORMAL
// sync level) and foreign keys and runs the migrations. Every failure is an "sqlite error: {}" text and releases the connection. A file
// the engine can only open for reading is refused ("attempt to write a readonly database")
// before anything touches it: every later write would fail.
Result<Connection> open_database(const std::filesystem::path& app_data_dir);

// Holding one is holding the DB lock; `*guard` is the connection.
using DatabaseGuard = PoisonableMutex<Connection>::Guard;

// The one connection behind a lock that is not re-entrant. A task that fails while holding it
// poisons it for the rest of the process. Row functions never lock: a command locks once and lends
// the connection (or a Transaction on it) down.
class DatabaseState {
 public:
  explicit DatabaseState(Connection connection) : connection_(std::move(connection)) {}

  // The guard, or "poisoned lock: another task failed inside" (then do no database work).
  Result<DatabaseGuard> lock() { return connection_.lock(); }

 private:
  PoisonableMutex<Connection> connection_;
};

}  // namespace velmor::db
