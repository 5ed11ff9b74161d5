// Operation journal rows.
#include "db/operation_journal.h"

#include <fmt/format.h>

#include "base/uuid.h"
#include "db/messages.h"

namespace velmor::db {
namespace {

// Inserts and updates rows of library_operations on the caller's connection.
// begin_library_operation adds a row and hands back its id, which the other functions take to find
// that row again. The finishing functions all go through update_library_operation and differ in
// the phase and status they set and in how they word a failed update. The plain updates pass
// through done(), which drops the changed-row count, so an id that matches no row still counts as
// success.
Result<void> done(Result<std::int64_t> changed) {
  if (!changed) return fail(changed.error());
  return {};
}

}  // namespace

Result<std::string> begin_library_operation(Connection& connection,
                                            const LibraryOperation& operation) {
  // The id is made here, not by the database, so it can be returned without reading the row back.
  std::string id = uuid_text();
  // The ten values are matched to the columns by position, so a new column needs its value at the
  // same place in both lists.
  auto inserted = connection.execute(
      "INSERT INTO library_operations (id, operation_type, phase, status, library_skill_id, "
      "source_path, target_path, source_hash, target_hash, snapshot_path) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
      id, operation.operation_type, operation.phase, records::enum_text(operation.status),
      operation.library_skill_id, operation.source_path, operation.target_path,
      operation.source_hash, operation.target_hash, operation.snapshot_path);
  if (!inserted) return fail(inserted.error());
  return id;
}

Result<void> update_library_operation(Connection& connection, std::string_view id,
                                      std::string_view phase, OperationStatus status,
                                      const std::optional<std::string>& last_error,
                                      const std::optional<std::string>& resolution_json) {
  // Both optional columns are overwritten on each call: passing no last_error erases one that an
  // earlier call stored.
  return done(
      connection.execute("UPDATE library_operations SET phase = ?2, status = ?3, last_error = ?4, "
                         "resolution_json = ?5, updated_at = datetime('now') WHERE id = ?1",
                         id, phase, records::enum_text(status), last_error, resolution_json));
}

Result<void> set_library_operation_skill(Connection& connection, std::string_view id,
                                         std::string_view library_skill_id) {
  // Phase and status are left as they stand, so this can run on a row that is already finished.
  return done(connection.execute(
      "UPDATE library_operations SET library_skill_id = ?2, updated_at = datetime('now') "
      "WHERE id = ?1",
      id, library_skill_id));
}

Result<void> finish_operation_success(Connection& connection, std::string_view id,
                                      std::string_view success_phase) {
  auto updated = update_library_operation(connection, id, success_phase, OperationStatus::Completed,
                                          std::nullopt, std::nullopt);
  if (!updated) return fail(fmt::format(msg::kOperationRecordFailed, updated.error().text));
  return {};
}

Error finish_operation_failure(Connection& connection, std::string_view id, Error failure) {
  auto updated = update_library_operation(connection, id, operation_phases::kFailed,
                                          OperationStatus::Failed, failure.text, std::nullopt);
  if (!updated) {
    // Both texts are kept, the command's own first, so a failed journal write does not hide why
    // the command failed.
    return Error{
        fmt::format(msg::kFailedOperationRecordFailed, failure.text, updated.error().text)};
  }
  return failure;
}

Result<void> finish_resolution_success(Connection& connection, std::string_view id,
                                       const std::string& resolution_json) {
  // The phase is fixed here, while finish_operation_success lets its caller choose it.
  auto updated =
      update_library_operation(connection, id, operation_phases::kDatabaseCommitted,
                               OperationStatus::Completed, std::nullopt, resolution_json);
  if (!updated) return fail(fmt::format(msg::kResolutionRecordFailed, updated.error().text));
  return {};
}

}  // namespace velmor::db
