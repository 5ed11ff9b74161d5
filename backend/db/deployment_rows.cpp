// Deployment rows.
#include "db/deployment_rows.h"

#include <nlohmann/json.hpp>

#include "base/path_text.h"
#include "db/mapped_rows.h"

namespace velmor::db {
namespace {

// Positions count from 0 in kSelectDeploymentColumns: scope is the fourth name there, mode the
// ninth, health_status the eleventh. Moving a column in that list means changing these and the
// bare numbers in map_deployment_row together.
constexpr int kScopeColumn = 3;
constexpr int kModeColumn = 8;
constexpr int kHealthColumn = 10;

// The sixteen columns in the order map_deployment_row reads them by position.
constexpr std::string_view kSelectDeploymentColumns =
    "SELECT id, library_skill_id, target_path, scope, agent_instance_id, tool_type, project_id, "
    "project_root, mode, deployed_hash, health_status, fallback_reason, last_error, "
    "last_checked_at, created_at, updated_at ";

// The column list ends in a space, so `from_clause` starts directly with FROM.
std::string select_deployments(std::string_view from_clause) {
  return std::string(kSelectDeploymentColumns).append(from_clause);
}

// last_error is ?4 here but ?3 in kSetHealth, so the two texts need different bind lists.
constexpr std::string_view kSetHealthAndHash =
    "UPDATE skill_deployments SET health_status = ?2, deployed_hash = ?3, last_error = ?4, "
    "last_checked_at = datetime('now'), updated_at = datetime('now') WHERE id = ?1";
// Leaves deployed_hash out of the SET list, so the stored hash survives a check that brought no
// new one.
constexpr std::string_view kSetHealth =
    "UPDATE skill_deployments SET health_status = ?2, last_error = ?3, "
    "last_checked_at = datetime('now'), updated_at = datetime('now') WHERE id = ?1";

// For queries that select target_path alone: it is column 0 there, not column 2 as in the full
// row.
Result<std::string> read_target_path(const Row& row) { return row.text(0); }

// Drops the changed-row count, so an UPDATE or DELETE whose id matches no row still counts as
// success.
Result<void> done(Result<std::int64_t> changed) {
  if (!changed) return fail(changed.error());
  return {};
}

}  // namespace

// The chained reads are not checked one by one: `fields` holds the failure until the single test
// before the return, so a half-filled record never leaves. The order of the calls decides which
// error is seen; a row with both an unknown scope and an unknown mode reports the scope.
Result<records::DeploymentRecord> map_deployment_row(const Row& row) {
  records::DeploymentRecord r;
  std::string scope;
  std::string mode;
  std::string health;
  RowFields fields(row);
  fields.text(kScopeColumn, scope).text(kModeColumn, mode).text(kHealthColumn, health);
  fields.text(0, r.id).text(1, r.library_skill_id).text(2, r.target_path);
  fields.convert(kScopeColumn, scope, records::parse_deployment_scope, r.scope);
  fields.text(4, r.agent_instance_id).text(5, r.tool_type).text(6, r.project_id);
  fields.text(7, r.project_root);
  fields.convert(kModeColumn, mode, records::parse_deployment_mode, r.mode);
  fields.text(9, r.deployed_hash);
  fields.convert(kHealthColumn, health, records::parse_health_status, r.health_status);
  fields.text(11, r.fallback_reason).text(12, r.last_error).text(13, r.last_checked_at);
  fields.text(14, r.created_at).text(15, r.updated_at);
  if (!fields.ok()) return fail(fields.error());
  return r;
}

Result<void> insert_deployment(Connection& connection, const records::DeploymentRecord& r) {
  // One spelling per folder: lookups by path compare bytes, so "/a/b/" must be stored as "/a/b".
  const std::string target_path = portable_path_string(r.target_path);
  // An absent root stays absent instead of becoming an empty text; a given one gets the same form
  // that project_deployments_of_skill searches for.
  std::optional<std::string> project_root;
  if (r.project_root) project_root = portable_path_string(*r.project_root);
  // The values follow the column list one for one. The local target_path and project_root are
  // bound in place of the record's own fields, which may hold another spelling.
  return done(connection.execute(
      "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
      "agent_instance_id, tool_type, project_id, project_root, mode, deployed_hash, "
      "health_status, fallback_reason, last_error, last_checked_at, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
      r.id, r.library_skill_id, target_path, records::enum_text(r.scope), r.agent_instance_id,
      r.tool_type, r.project_id, project_root, records::enum_text(r.mode), r.deployed_hash,
      records::enum_text(r.health_status), r.fallback_reason, r.last_error, r.last_checked_at,
      r.created_at, r.updated_at));
}

// The path is not normalised here: "/a/b/" misses a row stored as "/a/b", so callers pass the
// portable form.
Result<std::optional<records::DeploymentRecord>> load_deployment_by_path(
    Connection& connection, std::string_view target_path) {
  return connection.query_optional(
      select_deployments("FROM skill_deployments WHERE target_path = ?1"), map_deployment_row,
      target_path);
}

// Yields one row at most. Unlike load_deployment_by_path it converts its path argument before
// binding.
Result<std::optional<records::DeploymentRecord>> project_deployments_of_skill(
    Connection& connection, std::string_view library_skill_id, std::string_view project_root) {
  return connection.query_optional(
      select_deployments("FROM skill_deployments "
                         "WHERE library_skill_id = ?1 AND scope = 'project' AND project_root = ?2 "
                         "ORDER BY created_at LIMIT 1"),
      map_deployment_row, library_skill_id, portable_path_string(project_root));
}

// A skill without deployments gives an empty vector, not an error, while one row that cannot be
// mapped fails the whole list.
Result<std::vector<records::DeploymentRecord>> deployments_of_skill(
    Connection& connection, std::string_view library_skill_id) {
  return connection.query_all(
      select_deployments("FROM skill_deployments WHERE library_skill_id = ?1 ORDER BY created_at"),
      map_deployment_row, library_skill_id);
}

Result<std::vector<records::DeploymentRecord>> all_deployments(Connection& connection) {
  return connection.query_all(select_deployments("FROM skill_deployments ORDER BY created_at"),
                              map_deployment_row);
}

// Reads no enum column, so a row with an unknown mode or health text, which would fail
// all_deployments, is still listed.
Result<std::vector<std::string>> agent_global_target_paths(Connection& connection) {
  return connection.query_all(
      "SELECT target_path FROM skill_deployments WHERE scope = 'agent_global'", read_target_path);
}

// Here `id` is bound last, as ?4, unlike in the health statements where it is ?1.
Result<void> set_deployment_mode(Connection& connection, std::string_view id,
                                 records::DeploymentMode mode, std::string_view deployed_hash,
                                 const std::optional<std::string>& fallback_reason) {
  return done(connection.execute(
      "UPDATE skill_deployments SET mode = ?1, deployed_hash = ?2, health_status = 'ok', "
      "fallback_reason = ?3, last_error = NULL, "
      "last_checked_at = datetime('now'), updated_at = datetime('now') WHERE id = ?4",
      records::enum_text(mode), deployed_hash, fallback_reason, id));
}

Result<void> set_deployment_health(Connection& connection, std::string_view id,
                                   records::DeploymentHealth health,
                                   const std::optional<std::string>& deployed_hash,
                                   const std::optional<std::string>& last_error) {
  const std::string_view health_text = records::enum_text(health);
  // Presence decides, not content: an empty hash that is given is still written.
  if (deployed_hash) {
    return done(connection.execute(kSetHealthAndHash, id, health_text, *deployed_hash, last_error));
  }
  return done(connection.execute(kSetHealth, id, health_text, last_error));
}

// Rows gathered here keep their old times until flush() runs, so a pass over many rows has to end
// with it.
Result<void> DeploymentHealthWriter::write(const records::DeploymentRecord& row,
                                           records::DeploymentHealth health,
                                           const std::optional<std::string>& deployed_hash,
                                           const std::optional<std::string>& last_error) {
  // Compares with `row` as the caller read it, so that must still be what is stored. With a row at
  // "ok" and no error, a check giving the same and no hash is only gathered; a given hash is
  // written at once even when it equals the stored one.
  if (!deployed_hash && health == row.health_status && last_error == row.last_error) {
    unchanged_.push_back(row.id);
    return {};
  }
  // A reference to the member, so the statement emplaced below stays for later calls of the same
  // kind.
  std::optional<Statement>& statement = deployed_hash ? and_hash_ : health_only_;
  if (!statement) {
    auto prepared = connection_.prepare(deployed_hash ? kSetHealthAndHash : kSetHealth);
    if (!prepared) return fail(prepared.error());
    statement.emplace(std::move(*prepared));
  }
  // SQLite refuses new bindings on a statement that has been stepped and not reset, so this comes
  // before bind_all.
  statement->reset();
  const std::string_view health_text = records::enum_text(health);
  // Each placeholder is bound again, so no value of the previous row carries over.
  auto bound = deployed_hash ? statement->bind_all(row.id, health_text, *deployed_hash, last_error)
                             : statement->bind_all(row.id, health_text, last_error);
  if (!bound) return fail(bound.error());
  return done(statement->execute());
}

Result<void> DeploymentHealthWriter::flush() {
  if (unchanged_.empty()) return {};
  // The ids travel as one JSON array parameter, so the statement is the same for any number.
  nlohmann::json ids = unchanged_;
  // json_each turns ["a","b"] into two rows, one id each. The replace handler makes dump()
  // substitute invalid UTF-8 instead of throwing.
  auto marked = done(connection_.execute(
      "UPDATE skill_deployments SET last_checked_at = datetime('now'), "
      "updated_at = datetime('now') WHERE id IN (SELECT value FROM json_each(?1))",
      ids.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  // After a failure the ids stay for the next flush(); after success they must go, or a later
  // flush() would stamp these rows again.
  if (marked) unchanged_.clear();
  return marked;
}

Result<void> delete_deployment(Connection& connection, std::string_view id) {
  return done(connection.execute("DELETE FROM skill_deployments WHERE id = ?1", id));
}

// The path is compared as given: "/a/b/" deletes nothing where the rows hold "/a/b", and the count
// is then 0.
Result<std::int64_t> delete_other_deployments_at_target(Connection& connection,
                                                        std::string_view target_path,
                                                        std::string_view library_skill_id) {
  return connection.execute(
      "DELETE FROM skill_deployments WHERE target_path = ?1 AND library_skill_id != ?2",
      target_path, library_skill_id);
}

}  // namespace velmor::db
