// Settling a project copy that changed on both sides since it was deployed: the project's content
// goes into the library ("keep_target"), the library's over the copy ("use_library"), or the
// library's into the copy's place while the copy is kept beside it ("keep_both").
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"
#include "records/enum_text.h"
#include "records/library_skill_record.h"
#include "records/manifest.h"

namespace velmor::deploy {

enum class ProjectDivergenceAction { KeepTarget, UseLibrary, KeepBoth };

}  // namespace velmor::deploy

template <>
struct velmor::records::EnumTexts<velmor::deploy::ProjectDivergenceAction> {
  static constexpr std::array<std::string_view, 3> kTexts{"keep_target", "use_library",
                                                          "keep_both"};
};

namespace velmor::deploy {

// The action named by `text`, compared byte for byte; anything else fails with "未知分叉处置: {}"
// naming the text.
Result<ProjectDivergenceAction> parse_divergence_action(std::string_view text);

// Finds the copy (no row refresh) and judges it, the library hash being the library folder's
// content hash or, when that cannot be built, the one stored in the row. A copy that is not
// "diverged" is refused with "当前项目状态不是分叉，无需三选一: {}" naming its status, nothing
// written. Then the action: keep_target is apply_divergence_resolution; use_library is
// overwrite_project_copy; keep_both first renames the copy to the sibling
// "<copy name>-diverged-backup-<deployment id>-<32 hex digits>" ("无法保留项目副本: {}", nothing
// changed) and then writes the library's content at the copy's place, the backup staying where
// it is whatever follows. Lookup failures as find_project_copy. Requires: DB lock held.
Result<records::ProjectDeploymentResult> resolve_divergence(DeployEnv& env,
                                                            std::string_view library_skill_id,
                                                            std::string_view project_root,
                                                            ProjectDivergenceAction action);

// The command's work: the action parsed first, so an unknown one is refused before any lookup,
// then resolve_divergence. Requires: DB lock held.
Result<records::ProjectDeploymentResult> parse_and_resolve_divergence(
    DeployEnv& env, std::string_view library_skill_id, std::string_view project_root,
    std::string_view action_text);

// The project's side wins: the copy's manifest is built again ("无法读取项目技能 {}: {}"), the
// library folder found again from the rel path, and the copy taken back with the keep_target
// texts (take_back_project_copy, `earlier` the library folder's manifest when one was built).
// Requires: DB lock held.
Result<void> apply_divergence_resolution(DeployEnv& env, const records::LibrarySkillRecord& skill,
                                         const std::filesystem::path& copy_folder,
                                         std::string_view deployment_id,
                                         const records::SkillManifest* earlier = nullptr);

}  // namespace velmor::deploy
