// System asset cache rows: where each downloaded system asset (the icon templates) was stored,
// keyed by asset type and key. The program writes only rows of origin "system".
//
// Both functions borrow the caller's connection (DB lock held), open no transaction and return
// the engine's error unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"

namespace velmor::db {

// What a cache row says about its file.
struct SystemAssetRow {
  std::string sha256;
  std::string local_path;
};

// The digest and path stored for (`asset_type`, `asset_key`); none when there is no row.
Result<std::optional<SystemAssetRow>> system_asset_row(Connection& connection,
                                                       std::string_view asset_type,
                                                       std::string_view asset_key);

// Inserts the row, or gives the existing row of the same type and key the new digest, address
// and path, with fetched_at now, origin "system" and no owner or original file name.
Result<void> upsert_system_asset(Connection& connection, std::string_view asset_type,
                                 std::string_view asset_key, std::string_view sha256,
                                 std::string_view url, std::string_view local_path);

}  // namespace velmor::db
