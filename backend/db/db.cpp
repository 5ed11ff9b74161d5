// Opening velmor.db at start-up.
#include "db/db.h"

#include <sqlite3.h>

#include "base/log.h"
#include "db/engine_error.h"
#include "db/messages.h"
#include "db/migration_runner.h"
#include "db/new_database_image.h"

namespace velmor::db {

Result<Connection> open_database(const std::filesystem::path& app_data_dir) {
  const std::filesystem::path file = app_data_dir / kDatabaseFileName;
  // A first start writes the file the shipped migrations make, already migrated.
  const bool from_image = create_database_from_image(file, MIGRATIONS);
  auto connection = Connection::open(file);
  if (!connection) return fail(sqlite_error(connection.error()));
  // The engine silently falls back to reading when the file cannot be written, and a fully
  // migrated database would then pass every start-up step; refuse it now rather than fail every
  // command later.
  if (connection->read_only()) {
    return fail(sqlite_error(engine_error_for_code(SQLITE_READONLY)));
  }
  // With the write-ahead log, NORMAL keeps every commit atomic and the file consistent; only the
  // newest commits may be lost to a power cut, and commands that then remove the last other copy
  // of content sync the database's file system first (fs::make_durable).
  for (const std::string_view pragma :
       {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=NORMAL;", "PRAGMA foreign_keys=ON;"}) {
    if (auto set = connection->execute_batch(pragma); !set) {
      return fail(sqlite_error(set.error()));
    }
  }
  auto migrated =
      from_image ? stamp_image_migrations(*connection, MIGRATIONS) : run_migrations(*connection);
  if (!migrated) return fail(sqlite_error(migrated.error()));
  logger("velmor_lib::db")->info(msg::kDatabaseInitialized, file.string());
  return std::move(*connection);
}

}  // namespace velmor::db
