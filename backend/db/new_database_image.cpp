// The built image: checked against the migrations it must have been made from, then written as a
// new file, or copied with the engine's backup (which writes whole pages in one transaction and
// keeps the destination's journal mode) into an empty database.
#include "db/new_database_image.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/create_file.h"
#include "base/log.h"
#include "db/engine_error.h"
#include "db/messages.h"
#include "db/migration_runner.h"

// The image's bytes, and the `_migrations` rows it holds as "name TAB checksum LF" lines, from the
// generated source the build links into every program; weak, so that a program linked without it
// (the one that makes it) sees their addresses as null.
extern "C" {
__attribute__((weak)) extern const unsigned char velmor_new_database_image[];
__attribute__((weak)) extern const std::size_t velmor_new_database_image_size;
__attribute__((weak)) extern const char velmor_new_database_image_migrations[];
}

namespace velmor::db {
namespace {

// Offsets 18 and 19 of a database file: its write and read format versions, 2 for the
// write-ahead log.
constexpr std::size_t kFormatVersionOffset = 18;
constexpr unsigned char kWriteAheadLogFormat = 2;

bool has_image() {
  return &velmor_new_database_image_size != nullptr && velmor_new_database_image_size != 0 &&
         velmor_new_database_image_migrations != nullptr;
}

// Whether the image's `_migrations` rows are `migrations`, name and checksum, in order.
bool made_from(std::span<const Migration> migrations) {
  std::string expected;
  for (const Migration& migration : migrations) {
    expected.append(migration.name).append("\t");
    expected.append(migration_checksum(migration.sql)).append("\n");
  }
  return expected == velmor_new_database_image_migrations;
}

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

}  // namespace

Result<bool> write_new_database_image(Connection& connection,
                                      std::span<const Migration> migrations) {
  if (!has_image() || !made_from(migrations)) return false;
  Handle image = open_image();
  if (!image) return false;
  sqlite3_backup* backup = sqlite3_backup_init(connection.handle(), "main", image.get(), "main");
  if (backup == nullptr) return fail(engine_error(connection.handle()));
  sqlite3_backup_step(backup, -1);
  if (sqlite3_backup_finish(backup) != SQLITE_OK) return fail(engine_error(connection.handle()));
  if (auto stamped = stamp_image_migrations(connection, migrations); !stamped)
    return fail(stamped.error());
  return true;
}

bool create_database_from_image(const std::filesystem::path& file,
                                std::span<const Migration> migrations) {
  if (!has_image() || velmor_new_database_image_size <= kFormatVersionOffset + 1) return false;
  // The common case, a database already there, costs one look.
  std::error_code unknown;
  if (std::filesystem::symlink_status(file, unknown).type() !=
      std::filesystem::file_type::not_found) {
    return false;
  }
  if (!made_from(migrations)) return false;
  // The image as it is but for the two format bytes, written around them rather than copied.
  const std::span<const std::uint8_t> image(velmor_new_database_image,
                                            velmor_new_database_image_size);
  static constexpr std::uint8_t kWriteAheadLogVersions[] = {kWriteAheadLogFormat,
                                                            kWriteAheadLogFormat};
  const std::span<const std::uint8_t> pieces[] = {
      image.first(kFormatVersionOffset), kWriteAheadLogVersions,
      image.subspan(kFormatVersionOffset + sizeof kWriteAheadLogVersions)};
  const auto created = create_file_whole(file, pieces, 0644);
  return created && *created;
}

Result<void> stamp_image_migrations(Connection& connection, std::span<const Migration> migrations) {
  auto stamped = connection.execute("UPDATE _migrations SET applied_at = datetime('now')");
  if (!stamped) return fail(stamped.error());
  for (const Migration& migration : migrations) {
    logger("velmor_lib::db::migrations")->info(msg::kAppliedMigration, migration.name);
  }
  return {};
}

}  // namespace velmor::db
