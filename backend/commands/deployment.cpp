// Handlers of the deployment commands.
#include "commands/deployment.h"

#include <optional>
#include <tuple>
#include <vector>

#include "agents/detection_context.h"
#include "commands/arg_lists.h"
#include "commands/deploy_states.h"
#include "deploy/deploy_entry.h"
#include "deploy/link_repair.h"
#include "deploy/link_replaced.h"
#include "deploy/mode_switch.h"
#include "deploy/project_divergence.h"
#include "deploy/project_pull.h"
#include "deploy/project_push.h"
#include "deploy/uninstall_deployment.h"
#include "records/json.h"

namespace velmor::commands {
using records::read_args;

Result<std::string> add_library_skill_deployment(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<AddDeploymentArgs>(args);
  if (!a) return fail(a.error());
  // Both target lists are moved out of `a` and must not be read from it again, while
  // `library_skill_id` stays in place for the call below. An absent `replace_conflicts` becomes
  // false.
  const deploy::DeployRequest request{std::move(a->target_instance_ids),
                                      std::move(a->target_project_roots),
                                      a->replace_conflicts.value_or(false)};
  // Only the context is prepared here, ahead of the lock. It is passed to the deploy call, which
  // does the detection itself while the lock is held.
  const auto detection = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  // The lambda captures locals by reference. That holds because with_deploy_env calls it before
  // returning, not at some later time.
  auto outcomes = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    return deploy::deploy_library_skill_journaled(env, detection, a->library_skill_id, request);
  });
  if (!outcomes) return fail(outcomes.error());
  return records::to_json(*outcomes);
}

Result<std::string> remove_deployment(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<RemoveDeploymentArgs>(args);
  if (!a) return fail(a.error());
  auto removed = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    // The deployment is named together with its skill, and both ids go to the uninstall step
    // unchecked. Its success value is dropped, since the page is told only that the removal went
    // through.
    return deploy::uninstall_deployment_journaled(env, a->library_skill_id, a->deployment_id);
  });
  if (!removed) return fail(removed.error());
  return null_result();
}

Result<std::string> resolve_library_link_replaced(AppHandle& app,
                                                  const records::CommandArgs& args) {
  auto a = read_args<LinkReplacedArgs>(args);
  if (!a) return fail(a.error());
  auto resolved = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    // The action is passed on without being examined in this handler, so adding a new action needs
    // no change here beyond what LinkReplacedArgs accepts.
    return deploy::resolve_replaced_link_journaled(env, a->library_skill_id, a->deployment_id,
                                                   a->action);
  });
  if (!resolved) return fail(resolved.error());
  return records::to_json(*resolved);
}

Result<std::string> repair_library_skill_deployment(AppHandle& app,
                                                    const records::CommandArgs& args) {
  auto a = read_args<RepairDeploymentArgs>(args);
  if (!a) return fail(a.error());
  auto repaired = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    // `confirm_replace` has no fallback, unlike `replace_conflicts` above: the caller has to state
    // it, and leaving it out is an argument error rather than a silent false.
    return deploy::repair_link_deployment_journaled(env, a->library_skill_id, a->deployment_id,
                                                    a->confirm_replace);
  });
  if (!repaired) return fail(repaired.error());
  return records::to_json(*repaired);
}

Result<std::string> switch_deployment_mode(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<SwitchModeArgs>(args);
  if (!a) return fail(a.error());
  auto switched = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    // The mode is handed on as read. A failed switch is reported through the check below, and a
    // successful one carries no details.
    return deploy::apply_mode_switch_journaled(env, a->library_skill_id, a->deployment_id, a->mode);
  });
  if (!switched) return fail(switched.error());
  return null_result();
}

Result<std::string> push_project_deployment(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ProjectCopyArgs>(args);
  if (!a) return fail(a.error());
  auto pushed = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    // Push and pull read the same argument record, so the function called here is all that sets
    // the direction. The root is not normalised: it has to match the stored text exactly, and
    // another spelling of the same folder would not.
    return deploy::push_project_copy(env, a->library_skill_id, a->project_root);
  });
  if (!pushed) return fail(pushed.error());
  return records::to_json(*pushed);
}

Result<std::string> pull_project_deployment(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ProjectCopyArgs>(args);
  if (!a) return fail(a.error());
  auto pulled = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    // The same skill and root as for a push, handed to the opposite operation; mixing up the two
    // calls would compile without complaint.
    return deploy::pull_project_copy(env, a->library_skill_id, a->project_root);
  });
  if (!pulled) return fail(pulled.error());
  return records::to_json(*pulled);
}

Result<std::string> resolve_project_divergence(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ProjectDivergenceArgs>(args);
  if (!a) return fail(a.error());
  auto resolved = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    // The action is parsed inside this call, after the states and the lock were obtained. An
    // unknown action sent while the library root is missing is therefore answered with the
    // missing-state text, not with the refusal of the action.
    return deploy::parse_and_resolve_divergence(env, a->library_skill_id, a->project_root,
                                                a->action);
  });
  if (!resolved) return fail(resolved.error());
  return records::to_json(*resolved);
}

}  // namespace velmor::commands
