// Deployment rows: one row per copy or link of a library skill placed into an agent tool's skills
// folder or into a project. Rows are found again by their target path, so target paths and
// project roots are stored in the portable path form and compared byte for byte.
//
// Every function borrows the caller's connection (DB lock held), opens no transaction, prepares
// its statement anew and returns the engine's error unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "records/deployment_record.h"
#include "records/enums.h"

namespace velmor::db {

// Maps a row of the sixteen deployment columns. The texts are read in the order 3, 8, 10, 0, 1,
// 2, scope conversion, 4-7, mode conversion, 9, health conversion, 11-15, and the first failure
// is reported: "未知部署范围: {}", "未知部署模式: {}" or "未知部署状态: {}" as the conversion
// error of column 3, 8 or 10.
Result<records::DeploymentRecord> map_deployment_row(const Row& row);

// Inserts the record with target_path and project_root in the portable path form (the record
// passed in keeps its own form). An occupied target path, a second deployment of the skill into
// the same agent instance or project root, a row the table's check refuses or an unknown skill
// fails with the engine's constraint error and changes nothing.
Result<void> insert_deployment(Connection& connection, const records::DeploymentRecord& record);

// The row whose target_path equals `target_path` exactly (the text is bound unchanged).
Result<std::optional<records::DeploymentRecord>> load_deployment_by_path(
    Connection& connection, std::string_view target_path);
// The skill's project deployment at `project_root`, the oldest if there were several. Rows hold
// roots without trailing "/", so "/p/" finds the row of "/p".
Result<std::optional<records::DeploymentRecord>> project_deployments_of_skill(
    Connection& connection, std::string_view library_skill_id, std::string_view project_root);
// The skill's deployments, oldest created_at (as text) first.
Result<std::vector<records::DeploymentRecord>> deployments_of_skill(
    Connection& connection, std::string_view library_skill_id);
// Every deployment row, oldest created_at (as text) first.
Result<std::vector<records::DeploymentRecord>> all_deployments(Connection& connection);
// The target paths of every agent-folder deployment, in no defined order.
Result<std::vector<std::string>> agent_global_target_paths(Connection& connection);

// Records a switch between copy and link: mode, hash and fallback reason as given, health "ok",
// no error, both times now.
Result<void> set_deployment_mode(Connection& connection, std::string_view id,
                                 records::DeploymentMode mode, std::string_view deployed_hash,
                                 const std::optional<std::string>& fallback_reason);
// Records a health check: the health, the hash only when one is given, the error (absent clears
// it), both times now.
Result<void> set_deployment_health(Connection& connection, std::string_view id,
                                   records::DeploymentHealth health,
                                   const std::optional<std::string>& deployed_hash,
                                   const std::optional<std::string>& last_error);

// set_deployment_health for many rows at once, for re-checking every deployment of the library:
// a check that found a row exactly as stored (same health and error, no new hash) only needs its
// times set, and these are gathered and written by one statement in flush(); any other check is
// written at once, with its statement prepared once. Requires: DB lock held while it lives.
class DeploymentHealthWriter {
 public:
  explicit DeploymentHealthWriter(Connection& connection) : connection_(connection) {}
  // Records the check of `row` (as read); the error of a write made at once is returned.
  Result<void> write(const records::DeploymentRecord& row, records::DeploymentHealth health,
                     const std::optional<std::string>& deployed_hash,
                     const std::optional<std::string>& last_error);
  // Writes the gathered checks; nothing is lost when it is called again after a failure.
  Result<void> flush();

 private:
  Connection& connection_;
  std::optional<Statement> and_hash_;
  std::optional<Statement> health_only_;
  std::vector<std::string> unchanged_;
};

Result<void> delete_deployment(Connection& connection, std::string_view id);
// Deletes the rows of every other skill at exactly `target_path` (a row of `library_skill_id`
// there stays) and returns how many were deleted.
Result<std::int64_t> delete_other_deployments_at_target(Connection& connection,
                                                        std::string_view target_path,
                                                        std::string_view library_skill_id);

}  // namespace velmor::db
