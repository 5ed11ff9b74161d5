// Staged icon rows.
#include "db/staged_icon_rows.h"

namespace velmor::db {

// Looks up and adds staged icons by hash; neither function computes the hash, so the caller must
// pass the one that belongs to the bytes.
Result<std::optional<Blob>> read_staged_icon_bytes(Connection& connection, std::string_view hash) {
  return connection.query_optional(
      "SELECT bytes FROM skill_icon_staging WHERE hash = ?1",
      [](const Row& row) { return row.blob(0); }, hash);
}

Result<void> insert_staged_icon(Connection& connection, std::string_view hash,
                                std::span<const std::uint8_t> bytes) {
  auto inserted = connection.execute(
      "INSERT OR IGNORE INTO skill_icon_staging (hash, bytes) VALUES (?1, ?2)", hash, bytes);
  // A hash already there is a success too.
  if (!inserted) return fail(inserted.error());
  return {};
}

}  // namespace velmor::db
