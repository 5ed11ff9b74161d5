// The migration runner: creates `_migrations`, verifies the checksums of applied migrations and
// applies the new ones in order, each atomically together with its `_migrations` row.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "db/migrations.h"

namespace velmor::db {

// SHA-256 (64 lower-case hex digits) of `sql` after every CR LF became LF. A lone CR stays and a
// leading byte-order mark is digested like any other bytes.
std::string migration_checksum(std::string_view sql);

// Inserts the `_migrations` row of `name`; `id` and `applied_at` take their defaults.
Result<void> record_migration(Connection& connection, std::string_view name,
                              std::string_view checksum);

// Verifies an applied migration, or applies a new one: BEGIN, its batch, its `_migrations` row,
// COMMIT. Any failure rolls everything back, leaving no change and no row. An applied migration
// is accepted when its stored checksum equals this text's, is empty, or is that of the text's
// CR LF form; otherwise "migration {} checksum mismatch: ...".
Result<void> apply_migration(Connection& connection, std::string_view name, std::string_view sql);

// Creates or upgrades `_migrations`, then applies `migrations` in order with foreign-key
// enforcement off, restoring it afterwards whatever the outcome. The first failure ends the run.
// On a database that held nothing before, the shipped list is written from the image built of
// it (db/new_database_image.h); any other list, or the shipped one without an image, commits
// every migration but the last without syncing to disk; the last one's sync, at the connection's
// own level (restored whatever the outcome), makes them all durable at once.
Result<void> run_migrations(Connection& connection, std::span<const Migration> migrations);

// The same over MIGRATIONS.
Result<void> run_migrations(Connection& connection);

}  // namespace velmor::db
