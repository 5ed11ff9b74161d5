// The install's target pre-check.
#include "cloud/install_target_check.h"

#include "deploy/target_lookup.h"

namespace velmor::cloud {

namespace stdfs = std::filesystem;

// The root "/work/app" with the folder name "pdf" gives "/work/app/.agents/skills/pdf". No roots
// give an empty list.
std::vector<stdfs::path> project_skill_targets(std::span<const std::string> roots,
                                               std::string_view folder_name) {
  std::vector<stdfs::path> targets;
  targets.reserve(roots.size());
  for (const std::string& root : roots) {
    targets.push_back(stdfs::path(root) / ".agents" / "skills" / folder_name);
  }
  return targets;
}

Result<void> check_install_targets(db::Connection& connection, std::string_view library_skill_id,
                                   std::string_view agent_folder_name, std::string_view slug,
                                   std::span<const std::string> instance_ids,
                                   std::span<const std::string> project_roots,
                                   std::span<const records::AgentInstance> instances) {
  // Instance paths are gathered before project paths and checked in that order, so with a
  // collision in both, the instance's is the one reported. With no candidates the check passes
  // without a query.
  std::vector<stdfs::path> candidates;
  for (const std::string& instance_id : instance_ids) {
    auto skills_dir = deploy::agent_skill_dir_for_instance(instances, instance_id);
    if (skills_dir) candidates.push_back(*skills_dir / agent_folder_name);
  }
  for (stdfs::path& target : project_skill_targets(project_roots, slug)) {
    candidates.push_back(std::move(target));
  }
  for (const stdfs::path& candidate : candidates) {
    // The outer result tells whether the lookup worked, the inner value whether another skill
    // holds the path. A deployment of this same skill is no collision, so installing it again
    // passes.
    auto other = deploy::deployment_at_target_for_skill(connection, candidate, library_skill_id);
    if (!other) return fail(other.error());
    if (*other) return fail(deploy::install_collision_text(**other));
  }
  return {};
}

}  // namespace velmor::cloud
