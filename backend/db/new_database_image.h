// A new database in one step: the file the shipped migrations produce on an empty database is
// made when the program is built (tools/make_database_image.cpp) and written as the new velmor.db
// (or copied page by page into an empty one), instead of parsing and running every migration on
// each first start. The result is the same file: the same schema text, the same `_migrations` rows
// (their times are the copy's).
#pragma once

#include <filesystem>
#include <span>

#include "base/result.h"
#include "db/connection.h"
#include "db/migrations.h"

namespace velmor::db {

// Writes the built image into the empty database of `connection` when the image was made from
// exactly `migrations` (names and checksums, in order), stamps its `_migrations` rows with the
// current time (stamp_image_migrations) and answers true. Answers false, changing nothing, when
// there is no image (as in the program that makes it) or it was made from another list.
Result<bool> write_new_database_image(Connection& connection,
                                      std::span<const Migration> migrations);

// The same for a database that does not exist yet, without the engine: when nothing stands at
// `file` and the image was made from exactly `migrations`, creates `file` whole from the image's
// bytes, marked for the write-ahead log, and answers true; the caller opens it and stamps it with
// stamp_image_migrations. Answers false, changing nothing, otherwise (no image, another list, an
// entry already at `file`, or a folder where the file cannot be made this way): the caller goes on
// as for any database, and the engine reports what stands in its way.
bool create_database_from_image(const std::filesystem::path& file,
                                std::span<const Migration> migrations);

// Sets the `applied_at` of every `_migrations` row to now (the rows say when this database got its
// migrations, not when the image was made) and logs each of `migrations` as applied.
Result<void> stamp_image_migrations(Connection& connection, std::span<const Migration> migrations);

}  // namespace velmor::db
