// find_skill_deployment.
#include "deploy/skill_deployment.h"

#include <algorithm>

#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "deploy/messages.h"

namespace velmor::deploy {

// Resolves the skill before its rows, so an unknown skill gets its own message, and searches only
// that skill's rows for the deployment id.
Result<SkillDeployment> find_skill_deployment(db::Connection& connection,
                                              std::string_view library_skill_id,
                                              std::string_view deployment_id) {
  auto skill = db::library_skill_by_id(connection, library_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return fail(std::string(msg::kLibrarySkillMissing));
  auto rows = db::deployments_of_skill(connection, library_skill_id);
  if (!rows) return fail(rows.error());
  const auto row = std::find_if(rows->begin(), rows->end(),
                                [&](const auto& r) { return r.id == deployment_id; });
  if (row == rows->end()) return fail(std::string(msg::kDeploymentMissing));
  // Only the iterator is const, not the record it points at, so the record can be moved out of the
  // local row list before that list is destroyed.
  return SkillDeployment{std::move(**skill), std::move(*row)};
}

}  // namespace velmor::deploy
