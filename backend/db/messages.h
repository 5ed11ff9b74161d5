// Texts of the local database: error forms, the migration refusal and log records.
#pragma once

#include <string_view>

namespace velmor::db::msg {

// The three text forms of the database layer's failures.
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

// Carried as a "database error: {}" text, so callers see "database error: 本地版本写入失败".
inline constexpr std::string_view kLocalVersionWriteFailed = "本地版本写入失败";

// The work is done but its journal row could not be finished (the engine's text).
inline constexpr std::string_view kOperationRecordFailed = "操作已完成，但无法写入操作记录: {}";
// The work failed with the first text and its journal row could not be finished either.
inline constexpr std::string_view kFailedOperationRecordFailed = "{}; 且失败操作记录写入失败: {}";
// The replaced-link resolution is done but its journal row could not be finished.
inline constexpr std::string_view kResolutionRecordFailed = "处置已完成，但无法写入操作记录: {}";
// The ingest or the cloud install is done but its journal row could not name the new skill.
inline constexpr std::string_view kIngestOwnerRecordFailed = "入库已完成，但无法补写操作归属: {}";
inline constexpr std::string_view kInstallOwnerRecordFailed = "安装已完成，但无法补写操作归属: {}";

// Log record of an audit row that could not be written (the operation, then the error).
inline constexpr std::string_view kAuditWriteFailed = "audit event {} not recorded: {}";

}  // namespace velmor::db::msg
