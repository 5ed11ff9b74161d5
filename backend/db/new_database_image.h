// A new database in one step: the file the shipped migrations produce on an empty database is
// made when the program is built (tools/make_database_image.cpp) and copied page by page into a
// new velmor.db, instead of parsing and running every migration on each first start. The result
// is the same file: the same schema text, the same `_migrations` rows (their times are the copy's).
#pragma once

#include <span>

#include "base/result.h"
#include "db/connection.h"
#include "db/migrations.h"

namespace velmor::db {

// Writes the built image into the empty database of `connection` when the image was made from
// exactly `migrations` (names and checksums, in order), stamps its `_migrations` rows with the
// current time and answers true. Answers false, changing nothing, when there is no image (as in
// the program that makes it) or it was made from another list.
Result<bool> write_new_database_image(Connection& connection, std::span<const Migration> migrations);

}  // namespace velmor::db
