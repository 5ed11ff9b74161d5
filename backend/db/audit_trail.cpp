// Audit rows.
#include "db/audit_trail.h"

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "base/uuid.h"
#include "db/messages.h"

namespace velmor::db {
namespace {

// Writes audit rows in two layers. record_audit_event first turns the metadata into text, then
// inserts the row, so metadata that cannot be written leaves the table untouched; it reports
// either failure to its caller. audit_library_skill fills in the fixed resource type and result
// and ends a failure in the log.
Result<std::string> compact_metadata(const nlohmann::json& metadata) {
  try {
    // An indent of -1 puts everything on one line. The replace handler matters because the default
    // one throws on ill-formed UTF-8.
    return metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const nlohmann::json::exception& error) {
    return fail(json_error(error.what()));
  }
}

}  // namespace

Result<void> record_audit_event(Connection& connection, std::string_view operation,
                                  std::string_view resource_type,
                                  const std::optional<std::string>& resource_id,
                                  std::string_view result,
                                  const std::optional<std::string>& error_code,
                                  const nlohmann::json& metadata) {
  auto metadata_json = compact_metadata(metadata);
  // This error already carries its JSON wording, so it is passed on as it is; the engine error
  // below still needs its wrapping.
  if (!metadata_json) return std::unexpected(metadata_json.error());
  auto inserted = connection.execute(
      "INSERT INTO local_audit_events (id, operation, resource_type, resource_id, result, "
      "error_code, metadata_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      uuid_text(), operation, resource_type, resource_id, result, error_code, *metadata_json);
  if (!inserted) return fail(sqlite_error(inserted.error()));
  return {};
}

void audit_library_skill(Connection& connection, std::string_view operation,
                         const std::optional<std::string>& resource_id,
                         const nlohmann::json& metadata) {
  auto recorded = record_audit_event(connection, operation, kAuditResourceLibrarySkill, resource_id,
                                     kAuditResultSuccess, std::nullopt, metadata);
  if (!recorded) {
    logger("velmor_lib::db")->warn(msg::kAuditWriteFailed, operation, recorded.error().text);
  }
}

}  // namespace velmor::db
