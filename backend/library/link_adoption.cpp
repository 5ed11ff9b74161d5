// The outcome of an adopted link, and the owner of a link.
#include "library/link_adoption.h"

#include "base/path_compare.h"
#include "db/library_skill_rows.h"

namespace velmor::library {

Result<LinkAdoptionOutcome> outcome_of_recorded_link(db::Connection& connection,
                                                     const records::DeploymentRecord& row) {
  auto skill = db::library_skill_by_id(connection, row.library_skill_id);
  if (!skill) return fail(skill.error());
  return LinkAdoptionOutcome{row.library_skill_id, *skill ? (*skill)->slug : std::string(),
                             row.mode, true};
}

std::optional<OwningInstance> find_owning_agent_instance(
    const std::filesystem::path& link_path, std::span<const records::AgentInstance> instances,
    platform::FileOps& ops) {
  const auto parent = path_parent(link_path);
  if (!parent) return std::nullopt;
  const auto resolved_parent = ops.canonical(*parent);
  if (!resolved_parent) return std::nullopt;
  for (const records::AgentInstance& instance : instances) {
    for (const std::string& dir : instance.skill_dirs) {
      const auto resolved_dir = ops.canonical(dir);
      if (resolved_dir && path_starts_with(*resolved_parent, *resolved_dir)) {
        return OwningInstance{instance.instance_id, instance.tool_type};
      }
    }
  }
  return std::nullopt;
}

}  // namespace velmor::library
