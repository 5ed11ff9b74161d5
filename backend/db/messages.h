// Texts of the local database: error forms, the migration refusal and log records.
#pragma once

#include <string_view>

namespace velmor::db::messages {

// The three text forms of DatabaseError.
inline constexpr std::string_view kSqliteError = "sqlite error: {}";
inline constexpr std::string_view kJsonError = "json error: {}";
inline constexpr std::string_view kMessageError = "database error: {}";

// Start-up ends with this when the database cannot be opened or migrated.
inline constexpr std::string_view kInitializeFailed = "failed to initialize database: {}";

inline constexpr std::string_view kChecksumMismatch =
    "migration {} checksum mismatch: 迁移文件内容与已应用版本不一致";

// Engine-layer errors that the engine itself has no text for.
inline constexpr std::string_view kNoRows = "Query returned no rows";
inline constexpr std::string_view kInvalidColumnType =
    "Invalid column type {} at index: {}, name: {}";
inline constexpr std::string_view kConversionFailed =
    "Conversion error from type {} at index: {}, {}";
inline constexpr std::string_view kWrongParameterCount =
    "Wrong number of parameters passed to query. Got {}, needed {}";

// Log records (targets "velmor_lib::db" and "velmor_lib::db::migrations").
inline constexpr std::string_view kDatabaseInitialized = "Database initialized at {}";
inline constexpr std::string_view kAppliedMigration = "Applied migration: {}";

}  // namespace velmor::db::messages
