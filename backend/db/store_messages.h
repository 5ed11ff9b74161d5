// Texts of the local versions and of the operation journal: the failures the journal adds to a
// command's own result, and the local version that cannot be read back after its insert.
#pragma once

#include <string_view>

namespace velmor::db::messages {

// Carried by DatabaseError::message, so callers see "database error: 本地版本写入失败".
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

}  // namespace velmor::db::messages
