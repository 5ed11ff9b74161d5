// Staged icons: custom icon images kept on this computer before they reach the cloud, addressed
// by the lower-case hex SHA-256 of their bytes. Rows are never removed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "db/statement.h"

namespace velmor::db {

// The bytes staged under `hash` (compared exactly, so letter case matters); none when no row has
// that hash. A stored value that is not a BLOB fails with the engine's column-type error.
// Requires: DB lock held.
Result<std::optional<Blob>> read_staged_icon_bytes(Connection& connection, std::string_view hash);

// Stores `bytes` under `hash` unless a row already has that hash, which then stays as it is.
// Requires: DB lock held.
Result<void> insert_staged_icon(Connection& connection, std::string_view hash,
                                std::span<const std::uint8_t> bytes);

}  // namespace velmor::db
