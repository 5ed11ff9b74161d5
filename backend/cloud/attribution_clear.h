// Clearing an attribution: one owner's link of a library skill to a cloud skill removed, with the
// owner's claim in the skill's identity index file, and on request every deployment of the skill
// removed first. The skill, its folder and other owners' links stay. No journal row, no audit.
#pragma once

#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"

namespace velmor::cloud {

// With `also_remove_deployments`, removes the skill's deployments oldest first as
// uninstall_deployment does; the first refusal ends the call with its text (the deployments
// removed before it stay removed; the rest and the link stay). Then deletes the owner's link
// (none is no error) and, for a skill that exists, drops the owner's claim from its index file,
// ignoring any failure there. An unknown skill deletes nothing and touches no file. Fails with
// the database's text otherwise. Requires: DB lock held (env.connection).
Result<void> clear_library_skill_attribution(deploy::DeployEnv& env, std::string_view owner_user_id,
                                             std::string_view library_skill_id,
                                             bool also_remove_deployments);

}  // namespace velmor::cloud
