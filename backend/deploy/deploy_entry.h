// Deploying one library skill to agent instances and project roots in one go: the outcome of
// every requested target, agents first, and the journalled form the add-deployment command runs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/detection_context.h"
#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"
#include "records/scan_records.h"

namespace velmor::deploy {

struct DeployRequest {
  std::vector<std::string> instance_ids;   // in the order to process
  std::vector<std::string> project_roots;  // in the order to process
  bool replace_conflicts = false;
};

// The skill's record, then deploy_to_targets. Whole-call failures: "库记录不存在", the database
// error of the lookup and those of deploy_to_agent_instances.
Result<std::vector<records::DeploymentOutcome>> deploy_library_skill(
    DeployEnv& env, std::string_view library_skill_id, const DeployRequest& request,
    std::span<const records::AgentInstance> instances);

// The agent outcomes in request order, then one outcome per project root in request order;
// duplicates are deployed twice. A whole-call failure of the agent part touches no project.
// Targets already deployed stay when a later one fails.
Result<std::vector<records::DeploymentOutcome>> deploy_to_targets(
    DeployEnv& env, std::string_view library_skill_id, std::string_view rel_path,
    const DeployRequest& request, std::span<const records::AgentInstance> instances);

// The detected agent instances sorted by instanceId (byte order, stable), the order in which the
// deploying commands look instances up.
std::vector<records::AgentInstance> sorted_agent_instances(
    const agents::DetectionContext& detection);

// The add-deployment command's work: refuses an empty or relative project root before anything
// (check_project_roots), detects the agent instances (sorted by instanceId, stable),
// opens the "library_deploy" journal row, deploys and finishes the row "completed" (also when
// targets failed) or "failed" with a whole-call error. An unknown skill fails on opening the row
// ("FOREIGN KEY constraint failed") and nothing else happens. A finish that cannot be written
// turns the answer into "操作已完成，但无法写入操作记录: {}" or "{}; 且失败操作记录写入失败: {}".
Result<std::vector<records::DeploymentOutcome>> deploy_library_skill_journaled(
    DeployEnv& env, const agents::DetectionContext& detection, std::string_view library_skill_id,
    const DeployRequest& request);

}  // namespace velmor::deploy
