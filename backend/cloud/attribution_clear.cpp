// Clearing an attribution.
#include "cloud/attribution_clear.h"

#include "cloud/index_writes.h"
#include "db/attribution_rows.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "deploy/uninstall_deployment.h"

namespace velmor::cloud {

// Reads the skill row before anything is removed, since its rel_path is what later finds the index
// file. Each step returns at its first failure, so the link is deleted only after every requested
// uninstall has succeeded, and a refused call can be repeated with the link still in place.
Result<void> clear_library_skill_attribution(deploy::DeployEnv& env, std::string_view owner_user_id,
                                             std::string_view library_skill_id,
                                             bool also_remove_deployments) {
  auto skill = db::library_skill_by_id(env.connection, library_skill_id);
  if (!skill) return fail(skill.error());
  if (also_remove_deployments) {
    auto deployments = db::deployments_of_skill(env.connection, library_skill_id);
    if (!deployments) return fail(deployments.error());
    for (const records::DeploymentRecord& deployment : *deployments) {
      if (auto removed = deploy::uninstall_deployment(env, library_skill_id, deployment.id);
          !removed) {
        return removed;
      }
    }
  }
  if (auto cleared = db::clear_attribution(env.connection, library_skill_id, owner_user_id);
      !cleared) {
    return cleared;
  }
  // An unknown skill comes back as an empty optional, not as an error, so only this step, which
  // needs the row's rel_path, has to be guarded.
  if (*skill) {
    // The row is the record; a claim left behind in the file is pruned by the next refresh.
    (void)clear_index_entry(env.library_root, (*skill)->rel_path, owner_user_id, env.ops);
  }
  return {};
}

}  // namespace velmor::cloud
