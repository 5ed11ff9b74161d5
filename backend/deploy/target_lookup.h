// Small pieces every deploy path shares: the outcome of one target, the collision refusal, the
// skills folder of an agent instance and the deployment row already at a target.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "records/deployment_outcomes.h"
#include "records/manifest.h"
#include "records/scan_records.h"

namespace velmor::deploy {

// The four outcome shapes: a deployed target carries its row id and path and no error; a failed
// one carries "" for both and its failure text.
records::DeploymentOutcome agent_outcome(std::string_view instance_id,
                                         Result<records::DeploymentOutcome> done);
records::DeploymentOutcome project_outcome(std::string_view project_root,
                                           Result<records::DeploymentOutcome> done);
// What a deployed target reports before agent_outcome/project_outcome fill in the target.
records::DeploymentOutcome deployed(std::string deployment_id, std::string target_path);

// "install-collision:" followed directly by the id of the library skill in the way.
std::string install_collision_text(std::string_view other_library_skill_id);

// The first instance with exactly this id: its first skills folder, else its configuration
// folder joined with "skills". Fails with "未检测到智能体实例: {}" (the id) or
// "智能体 {} 没有可用的技能目录" (its tool type). Touches no file.
Result<std::filesystem::path> agent_skill_dir_for_instance(
    std::span<const records::AgentInstance> instances, std::string_view instance_id);

// The id of another library skill whose deployment row sits at exactly `target` (as text), or
// none; the database's error unchanged.
Result<std::optional<std::string>> deployment_at_target_for_skill(
    db::Connection& connection, const std::filesystem::path& target,
    std::string_view library_skill_id);

// Refuses a project root that is empty ("项目根目录不能为空") or relative ("项目根目录必须是绝对
// 路径: {}", the root as sent): it would land under whatever folder the program runs in. The
// first such root of `roots` fails the call.
Result<void> check_project_roots(std::span<const std::string> roots);

// The manifest's content hash; the rest of the manifest is dropped.
std::string take_content_hash(records::SkillManifest manifest);

}  // namespace velmor::deploy
