// Commands that deploy library skills and remove deployments.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Arguments: librarySkillId (text), targetInstanceIds (list of texts), targetProjectRoots
// (list of texts), replaceConflicts (optional; absent or null is false). Result: one
// DeploymentOutcome per target, agent instances first. Holds the DB lock through the agent
// detection and every target's file work (see deploy/deploy_entry.h).
Result<std::string> add_library_skill_deployment(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, deploymentId (texts). Result: null. Holds the DB lock
// throughout (see deploy/uninstall_deployment.h).
Result<std::string> remove_deployment(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, deploymentId (texts), action ("keep_target", "use_library" or
// "keep_both"). Result: LinkReplacedResolution. Journalled; holds the DB lock throughout (see
// deploy/link_replaced.h).
Result<std::string> resolve_library_link_replaced(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, deploymentId (texts), confirmReplace (boolean, required).
// Result: DeploymentOutcome. Journalled; holds the DB lock throughout (see deploy/link_repair.h).
Result<std::string> repair_library_skill_deployment(AppHandle& app,
                                                    const records::CommandArgs& args);

// Task. Arguments: librarySkillId, deploymentId (texts), mode ("copy" or "symlink"). Result: null.
// Journalled; holds the DB lock throughout (see deploy/mode_switch.h).
Result<std::string> switch_deployment_mode(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, projectRoot (texts; the root exactly as stored in the
// skill's project deployment). Result: ProjectDeploymentResult. Holds the DB lock through the
// folder work (see deploy/project_push.h).
Result<std::string> push_project_deployment(AppHandle& app, const records::CommandArgs& args);

// Task. As push_project_deployment (see deploy/project_pull.h).
Result<std::string> pull_project_deployment(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, projectRoot, action (texts; "keep_target", "use_library" or
// "keep_both", any other text refused under the lock before any lookup). Result:
// ProjectDeploymentResult (see deploy/project_divergence.h).
Result<std::string> resolve_project_divergence(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
