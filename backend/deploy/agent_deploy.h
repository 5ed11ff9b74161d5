// Deploying a library skill into the skills folders of agent instances: a new deployment is a
// directory link to the library folder (a copy only when no link can be made); an existing one
// is not made again: a link has its health recorded, a copy is rewritten from the library.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"
#include "records/deployment_record.h"
#include "records/scan_records.h"

namespace velmor::deploy {

// The rows keyed by agent instance id; rows without one (projects) are left out, and a later row
// replaces an earlier one of the same instance.
std::unordered_map<std::string, records::DeploymentRecord> index_deployments_by_instance(
    std::vector<records::DeploymentRecord> rows);

// One outcome per requested instance id, in request order. The skill folder is deployed under the
// last segment of `rel_path`. Whole-call failures: "非法 rel_path: {}" and the database error of
// reading the skill's rows. Per-target failures (the target is then left as it was):
// "未检测到智能体实例: {}", "智能体 {} 没有可用的技能目录", "install-collision:<id>" (another
// skill's deployment holds the target and `replace_conflicts` is false), the refusals for what
// occupies the target (a foreign link, a real folder or file, unless `replace_conflicts`), for a
// copy row "目标副本有本地修改或与库分叉，拒绝自动覆盖", and the texts of the file operations
// and the database. With `replace_conflicts` an occupant waits aside until the new row is
// written, and comes back if anything fails.
Result<std::vector<records::DeploymentOutcome>> deploy_to_agent_instances(
    DeployEnv& env, std::string_view library_skill_id, std::string_view rel_path,
    std::span<const std::string> instance_ids, bool replace_conflicts,
    std::span<const records::AgentInstance> instances);

}  // namespace velmor::deploy
