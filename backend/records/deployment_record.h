// One deployment of a library skill (a row of `skill_deployments`) and its JSON form.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "records/enums.h"
#include "records/record_fields.h"

namespace velmor::records {

struct DeploymentRecord {
  std::string id;
  std::string library_skill_id;
  // The deployed folder, in the portable path form once stored.
  std::string target_path;
  DeploymentScope scope = DeploymentScope::AgentGlobal;
  // Agent-folder deployments only.
  std::optional<std::string> agent_instance_id;
  std::optional<std::string> tool_type;
  // Project deployments only (the project id may be absent there too).
  std::optional<std::string> project_id;
  std::optional<std::string> project_root;
  DeploymentMode mode = DeploymentMode::Copy;
  std::string deployed_hash;
  DeploymentHealth health_status = DeploymentHealth::Ok;
  std::optional<std::string> fallback_reason;
  std::optional<std::string> last_error;
  // Stored time texts, passed on unchanged.
  std::string last_checked_at;
  std::string created_at;
  std::string updated_at;

  static constexpr auto json_fields() {
    return std::tuple{field("id", &DeploymentRecord::id),
                      field("librarySkillId", &DeploymentRecord::library_skill_id),
                      field("targetPath", &DeploymentRecord::target_path),
                      field("scope", &DeploymentRecord::scope),
                      field("agentInstanceId", &DeploymentRecord::agent_instance_id),
                      field("toolType", &DeploymentRecord::tool_type),
                      field("projectId", &DeploymentRecord::project_id),
                      field("projectRoot", &DeploymentRecord::project_root),
                      field("mode", &DeploymentRecord::mode),
                      field("deployedHash", &DeploymentRecord::deployed_hash),
                      field("healthStatus", &DeploymentRecord::health_status),
                      field("fallbackReason", &DeploymentRecord::fallback_reason),
                      field("lastError", &DeploymentRecord::last_error),
                      field("lastCheckedAt", &DeploymentRecord::last_checked_at),
                      field("createdAt", &DeploymentRecord::created_at),
                      field("updatedAt", &DeploymentRecord::updated_at)};
  }

  bool operator==(const DeploymentRecord&) const = default;
};

}  // namespace velmor::records
