// The audit trail (local_audit_events): one row for each completed registration, adoption,
// ingest, space operation, snapshot publication and cloud-link recovery, with a small metadata
// object. Rows are written once, never changed and never read back by the program. An audit row
// that cannot be written never fails the work it describes.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/database_error.h"

namespace velmor::db {

// The operations written, each with its metadata keys.
namespace audit_operations {
// contentHash, path, relPath, slug
inline constexpr std::string_view kRegisterShared = "library_register_shared";
// externalTarget, linkPath, mode ("Copy" or "Symlink"), reused (boolean), slug
inline constexpr std::string_view kAdoptForeignLink = "library_adopt_foreign_link";
// linkPath, newRecord (boolean), slug
inline constexpr std::string_view kAdoptLibraryLink = "library_adopt_library_link";
// frozenPaths, ingestedPaths, slug
inline constexpr std::string_view kIngest = "library_ingest";
// from, sourceId, to
inline constexpr std::string_view kForkEntity = "library_fork_entity";
// from, relinked (number), to
inline constexpr std::string_view kRelocateEntity = "library_relocate_entity";
// degraded, keptFlat, linkBacksRemoved, moved, relinked; no resource id
inline constexpr std::string_view kSpaceMigration = "library_space_migration";
// relPath, sourceLibrarySkillId, workspaceId
inline constexpr std::string_view kSnapshotPublish = "library_snapshot_publish";
// cloudSkillId, matchKind ("latest", "older" or "confirmed"), relPath, versionId, workspaceId
inline constexpr std::string_view kCloudLinkRecovered = "library_cloud_link_recovered";
}  // namespace audit_operations

inline constexpr std::string_view kAuditResourceLibrarySkill = "library_skill";
inline constexpr std::string_view kAuditResultSuccess = "success";

// Inserts one row under a new random UUID; created_at comes from the column default. The
// metadata is stored as compact JSON with object keys in ascending byte order (nlohmann::json
// keeps its objects in a std::map), texts in UTF-8 with ill-formed bytes replaced. Engine
// failures are an "sqlite error: {}" text, a metadata value that cannot be written a "json error: {}" text.
// Requires: DB lock held; joins the caller's transaction, if any.
Result<void> record_audit_event(Connection& connection, std::string_view operation,
                                  std::string_view resource_type,
                                  const std::optional<std::string>& resource_id,
                                  std::string_view result,
                                  const std::optional<std::string>& error_code,
                                  const nlohmann::json& metadata);

// What every caller writes: a successful operation on a library skill (resource type
// "library_skill", result "success", no error code). A row that cannot be written is only
// logged as a warning; the caller's own result is never affected.
void audit_library_skill(Connection& connection, std::string_view operation,
                         const std::optional<std::string>& resource_id,
                         const nlohmann::json& metadata);

}  // namespace velmor::db
