// The operation journal (library_operations): one row for each run of the commands that change
// the library or its deployments. A row is opened ("started", pending) before the command does
// its work and finished with the outcome; a finish that cannot be written turns the command's
// result into an error, although the work itself stays done. Nothing reads the journal back.
//
// Every function borrows the caller's connection (DB lock held), opens no transaction and
// returns the engine's error unless said otherwise.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "db/connection.h"
#include "records/enum_text.h"
#include "records/record_write.h"

namespace velmor::db {

// The column also admits "conflict", which is never written.
enum class OperationStatus { Pending, Completed, Failed };

}  // namespace velmor::db

template <>
struct velmor::records::EnumTexts<velmor::db::OperationStatus> {
  static constexpr std::array<std::string_view, 3> kTexts{"pending", "completed", "failed"};
};

namespace velmor::db {

// The journalled operations, one per command.
namespace operation_types {
inline constexpr std::string_view kLibraryDeploy = "library_deploy";
inline constexpr std::string_view kLibraryRemove = "library_remove";
inline constexpr std::string_view kLibraryUninstall = "library_uninstall";
inline constexpr std::string_view kLibraryModeSwitch = "library_mode_switch";
inline constexpr std::string_view kLibraryLinkRepair = "library_link_repair";
inline constexpr std::string_view kLinkReplacedResolution = "library_link_replaced_resolution";
inline constexpr std::string_view kLibraryIngest = "library_ingest";
inline constexpr std::string_view kCloudInstall = "cloud_install";
inline constexpr std::string_view kCloudUpdate = "cloud_update";
}  // namespace operation_types

// The phases a row passes through: opened "started", finished with the command's success phase
// ("completed" or "database_committed") or "failed".
namespace operation_phases {
inline constexpr std::string_view kStarted = "started";
inline constexpr std::string_view kCompleted = "completed";
inline constexpr std::string_view kDatabaseCommitted = "database_committed";
inline constexpr std::string_view kFailed = "failed";
}  // namespace operation_phases

// What opens a row. What each optional column holds depends on the operation type.
struct LibraryOperation {
  std::string operation_type;
  std::string phase = std::string(operation_phases::kStarted);
  OperationStatus status = OperationStatus::Pending;
  std::optional<std::string> library_skill_id{};
  std::optional<std::string> source_path{};
  std::optional<std::string> target_path{};
  std::optional<std::string> source_hash{};
  std::optional<std::string> target_hash{};
  std::optional<std::string> snapshot_path{};
};

// Inserts the row under a new random UUID and returns that id. Both times come from the column
// defaults. A library_skill_id that names no library skill fails on the foreign key
// ("FOREIGN KEY constraint failed") and writes nothing.
Result<std::string> begin_library_operation(Connection& connection,
                                            const LibraryOperation& operation);

// Sets phase, status, last_error and resolution_json (absent -> NULL) and updated_at to the
// engine's current time. An id that names no row changes nothing and is no error.
Result<void> update_library_operation(Connection& connection, std::string_view id,
                                      std::string_view phase, OperationStatus status,
                                      const std::optional<std::string>& last_error,
                                      const std::optional<std::string>& resolution_json);

// Records the library skill an ingest or a cloud install made, after its successful finish.
Result<void> set_library_operation_skill(Connection& connection, std::string_view id,
                                         std::string_view library_skill_id);

// Finishes a row as completed with `success_phase`; a failed update gives
// "操作已完成，但无法写入操作记录: {}" (the engine's text).
Result<void> finish_operation_success(Connection& connection, std::string_view id,
                                      std::string_view success_phase);
// Finishes a row as "failed"/"failed" with `failure`'s text as last error and gives back the
// error to answer: `failure` itself, or "{}; 且失败操作记录写入失败: {}" when the update failed.
Error finish_operation_failure(Connection& connection, std::string_view id, Error failure);

// Finishes the row with the command's outcome and returns what the command answers: the value
// (or E) unchanged, unless the finishing update fails (see the two functions above).
template <class T>
Result<T> finish_library_operation(Connection& connection, std::string_view id, Result<T> outcome,
                                   std::string_view success_phase) {
  if (!outcome) return fail(finish_operation_failure(connection, id, std::move(outcome.error())));
  if (auto recorded = finish_operation_success(connection, id, success_phase); !recorded) {
    return fail(recorded.error());
  }
  return outcome;
}

// The replaced-link resolution's own finish. Success: "database_committed", completed, with the
// result's JSON as resolution; a failed update gives "处置已完成，但无法写入操作记录: {}".
// Failure: "failed"/"failed" with the text as last error; a failed update is ignored and the
// command's own error is answered.
Result<void> finish_resolution_success(Connection& connection, std::string_view id,
                                       const std::string& resolution_json);
template <class T>
Result<T> finish_resolution_operation(Connection& connection, std::string_view id,
                                      Result<T> outcome) {
  if (!outcome) {
    (void)update_library_operation(connection, id, operation_phases::kFailed,
                                   OperationStatus::Failed, outcome.error().text, std::nullopt);
    return outcome;
  }
  if (auto recorded = finish_resolution_success(connection, id, records::to_json(*outcome));
      !recorded) {
    return fail(recorded.error());
  }
  return outcome;
}

}  // namespace velmor::db
