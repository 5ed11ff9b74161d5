// The results of deploying, repairing and resolving deployments: one outcome per requested
// target, how a replaced link was resolved, and a project copy's health after a push, a pull or
// a divergence resolution.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "records/enums.h"
#include "records/record_fields.h"

namespace velmor::records {

// The outcome for one target. The page matches it to its target by `targetProjectRoot` for a
// project and by `targetInstanceId` otherwise. A failed target carries its failure text, which
// may begin with "install-collision:"; a deployed one has no error.
struct DeploymentOutcome {
  DeploymentScope target_kind = DeploymentScope::AgentGlobal;
  std::optional<std::string> target_instance_id;   // for an agent instance
  std::optional<std::string> target_project_root;  // for a project root
  std::string deployment_id;
  std::string target_path;
  bool success = false;
  std::optional<std::string> error;

  static constexpr auto json_fields() {
    return std::tuple{field("targetKind", &DeploymentOutcome::target_kind),
                      field("targetInstanceId", &DeploymentOutcome::target_instance_id),
                      field("targetProjectRoot", &DeploymentOutcome::target_project_root),
                      field("deploymentId", &DeploymentOutcome::deployment_id),
                      field("targetPath", &DeploymentOutcome::target_path),
                      field("success", &DeploymentOutcome::success),
                      field("error", &DeploymentOutcome::error)};
  }
};

// How a replaced link was resolved. The same compact text is the command's result and the
// resolution kept in the operation journal.
struct LinkReplacedResolution {
  std::string deployment_id;
  std::string target_path;
  LinkReplacedAction action = LinkReplacedAction::KeepTarget;
  std::optional<std::string> preserved_path;  // where content was kept, when any was
  bool deployment_removed = false;

  static constexpr auto json_fields() {
    return std::tuple{field("deploymentId", &LinkReplacedResolution::deployment_id),
                      field("targetPath", &LinkReplacedResolution::target_path),
                      field("action", &LinkReplacedResolution::action),
                      field("preservedPath", &LinkReplacedResolution::preserved_path),
                      field("deploymentRemoved", &LinkReplacedResolution::deployment_removed)};
  }
};

struct ProjectDeploymentResult {
  std::string deployment_id;
  std::string target_path;
  DeploymentHealth status = DeploymentHealth::Ok;

  static constexpr auto json_fields() {
    return std::tuple{field("deploymentId", &ProjectDeploymentResult::deployment_id),
                      field("targetPath", &ProjectDeploymentResult::target_path),
                      field("status", &ProjectDeploymentResult::status)};
  }
};

}  // namespace velmor::records
