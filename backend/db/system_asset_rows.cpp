// System asset cache rows.
#include "db/system_asset_rows.h"

namespace velmor::db {

// The lookup and the upsert share one key, (asset_type, asset_key), so at most one row answers a
// lookup. A missing row is a success holding an empty optional, while an engine or column error
// fails the call.
Result<std::optional<SystemAssetRow>> system_asset_row(Connection& connection,
                                                       std::string_view asset_type,
                                                       std::string_view asset_key) {
  return connection.query_optional(
      "SELECT sha256, local_path FROM system_asset_cache\n"
      "             WHERE asset_type = ?1 AND asset_key = ?2",
      [](const Row& row) -> Result<SystemAssetRow> {
        // Column numbers follow the SELECT order; an unreadable column fails the whole lookup, so
        // no half-filled row is returned.
        auto sha256 = row.text(0);
        if (!sha256) return fail(sha256.error());
        auto local_path = row.text(1);
        if (!local_path) return fail(local_path.error());
        return SystemAssetRow{std::move(*sha256), std::move(*local_path)};
      },
      asset_type, asset_key);
}

Result<void> upsert_system_asset(Connection& connection, std::string_view asset_type,
                                 std::string_view asset_key, std::string_view sha256,
                                 std::string_view url, std::string_view local_path) {
  // ON CONFLICT needs a unique index or primary key on exactly these two columns, or SQLite
  // rejects the statement. A fresh insert leaves origin, owner_user_id and original_filename to
  // the table's defaults; only the update branch sets them.
  auto written = connection.execute(
      "INSERT INTO system_asset_cache (asset_type, asset_key, sha256, url, local_path, fetched_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, datetime('now')) "
      "ON CONFLICT(asset_type, asset_key) DO UPDATE SET sha256 = excluded.sha256, "
      "url = excluded.url, local_path = excluded.local_path, fetched_at = datetime('now'), "
      "origin = 'system', owner_user_id = NULL, original_filename = NULL",
      asset_type, asset_key, sha256, url, local_path);
  if (!written) return fail(written.error());
  return {};
}

}  // namespace velmor::db
