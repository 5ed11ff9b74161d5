// The deploy entry and its journalled form.
#include "deploy/deploy_entry.h"

#include <algorithm>

#include "agents/detection.h"
#include "db/library_skill_rows.h"
#include "db/operation_journal.h"
#include "deploy/agent_deploy.h"
#include "deploy/messages.h"
#include "deploy/project_deploy.h"
#include "deploy/target_lookup.h"

namespace velmor::deploy {

using records::DeploymentOutcome;

// Deploys one library skill to agent instances first and project roots second, gathering one
// outcome per target. The journalled form checks the roots, lists the instances in a fixed order
// and wraps this call in a journal row; this call looks up the skill's rel_path and passes it on
// to deploy_to_targets.
Result<std::vector<DeploymentOutcome>> deploy_library_skill(
    DeployEnv& env, std::string_view library_skill_id, const DeployRequest& request,
    std::span<const records::AgentInstance> instances) {
  auto skill = db::library_skill_by_id(env.connection, library_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return fail(std::string(msg::kLibrarySkillMissing));
  return deploy_to_targets(env, library_skill_id, (*skill)->rel_path, request, instances);
}

Result<std::vector<DeploymentOutcome>> deploy_to_targets(
    DeployEnv& env, std::string_view library_skill_id, std::string_view rel_path,
    const DeployRequest& request, std::span<const records::AgentInstance> instances) {
  auto outcomes = deploy_to_agent_instances(env, library_skill_id, rel_path, request.instance_ids,
                                            request.replace_conflicts, instances);
  // A whole-call failure of the instance part returns before any project root is touched.
  if (!outcomes) return fail(outcomes.error());
  // Project outcomes follow the instance outcomes, each group in request order.
  for (const std::string& root : request.project_roots) {
    outcomes->push_back(
        deploy_to_project_root(env, library_skill_id, root, request.replace_conflicts));
  }
  return outcomes;
}

std::vector<records::AgentInstance> sorted_agent_instances(
    const agents::DetectionContext& detection) {
  std::vector<records::AgentInstance> instances = agents::collect_agent_instances(detection);
  // Instances with equal ids keep their detection order, and the deployment's search by id takes
  // the first of them.
  std::stable_sort(instances.begin(), instances.end(),
                   [](const records::AgentInstance& a, const records::AgentInstance& b) {
                     return a.instance_id.compare(b.instance_id) < 0;
                   });
  return instances;
}

Result<std::vector<DeploymentOutcome>> deploy_library_skill_journaled(
    DeployEnv& env, const agents::DetectionContext& detection, std::string_view library_skill_id,
    const DeployRequest& request) {
  // Rejected roots return before the journal row is begun, so such a request leaves no entry.
  if (auto roots = check_project_roots(request.project_roots); !roots) return fail(roots.error());
  const std::vector<records::AgentInstance> instances = sorted_agent_instances(detection);
  db::LibraryOperation operation{.operation_type = std::string(db::operation_types::kLibraryDeploy),
                                 .library_skill_id = std::string(library_skill_id)};
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The deployment runs while the arguments are evaluated, after the journal row was begun. Its
  // result is passed on whether it succeeded or failed, so a missing skill also reaches the
  // journal.
  return db::finish_library_operation(
      env.connection, *journal, deploy_library_skill(env, library_skill_id, request, instances),
      db::operation_phases::kCompleted);
}

}  // namespace velmor::deploy
