// Copying the built image into a new database with the engine's backup, which writes whole pages
// in one transaction and keeps the destination's journal mode.
#include "db/new_database_image.h"

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>

#include "db/engine_error.h"
#include "db/migration_runner.h"

// The image's bytes, from the generated source the build links into every program; weak, so that
// a program linked without it (the one that makes it) sees their addresses as null.
extern "C" {
__attribute__((weak)) extern const unsigned char velmor_new_database_image[];
__attribute__((weak)) extern const std::size_t velmor_new_database_image_size;
}

namespace velmor::db {
namespace {

struct HandleCloser {
  void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using Handle = std::unique_ptr<sqlite3, HandleCloser>;

// The image opened read-only in memory, or null when it cannot be.
Handle open_image() {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(raw);
    return nullptr;
  }
  Handle image(raw);
  // Read-only: the engine reads the bytes where they are and never writes to them.
  auto* bytes = const_cast<unsigned char*>(velmor_new_database_image);
  const auto size = static_cast<sqlite3_int64>(velmor_new_database_image_size);
  if (sqlite3_deserialize(raw, "main", bytes, size, size, SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK) {
    return nullptr;
  }
  return image;
}

// Whether the image's `_migrations` rows are `migrations`, name and checksum, in order.
bool made_from(sqlite3* image, std::span<const Migration> migrations) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(image, "SELECT name, checksum FROM _migrations ORDER BY id", -1, &raw,
                         nullptr) != SQLITE_OK) {
    return false;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  const auto text = [&](int column) {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
    return std::string(chars != nullptr ? chars : "");
  };
  for (const Migration& migration : migrations) {
    if (sqlite3_step(raw) != SQLITE_ROW) return false;
    if (text(0) != migration.name || text(1) != migration_checksum(migration.sql)) return false;
  }
  return sqlite3_step(raw) == SQLITE_DONE;
}

}  // namespace

Result<bool> write_new_database_image(Connection& connection,
                                      std::span<const Migration> migrations) {
  if (&velmor_new_database_image_size == nullptr || velmor_new_database_image_size == 0) {
    return false;
  }
  Handle image = open_image();
  if (!image || !made_from(image.get(), migrations)) return false;
  sqlite3_backup* backup = sqlite3_backup_init(connection.handle(), "main", image.get(), "main");
  if (backup == nullptr) return fail(engine_error(connection.handle()));
  sqlite3_backup_step(backup, -1);
  if (sqlite3_backup_finish(backup) != SQLITE_OK) return fail(engine_error(connection.handle()));
  // The rows say when this database got its migrations, not when the image was made.
  if (auto stamped = connection.execute("UPDATE _migrations SET applied_at = datetime('now')");
      !stamped) {
    return fail(stamped.error());
  }
  return true;
}

}  // namespace velmor::db
