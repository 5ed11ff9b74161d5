// The check a cloud install makes before it writes anything, unless the user confirmed
// overwriting: no requested deployment target may be held by another library skill.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "records/scan_records.h"

namespace velmor::cloud {

// For each project root, in order, root/.agents/skills/`folder_name`.
std::vector<std::filesystem::path> project_skill_targets(std::span<const std::string> roots,
                                                         std::string_view folder_name);

// The paths the deployment will write: each resolvable instance's skills folder joined with
// `agent_folder_name` (the last segment of the skill's rel path), in request order, then the
// project targets under `slug`. The first path held by a deployment of another library skill
// fails with "install-collision:" and that skill's id; a lookup fails with the database error.
// Instances that cannot be resolved are left to the deployment to report.
// Requires: DB lock held.
Result<void> check_install_targets(db::Connection& connection, std::string_view library_skill_id,
                                   std::string_view agent_folder_name, std::string_view slug,
                                   std::span<const std::string> instance_ids,
                                   std::span<const std::string> project_roots,
                                   std::span<const records::AgentInstance> instances);

}  // namespace velmor::cloud
