// Pushing a library skill's content into its copy in a project: allowed while the copy itself is
// unchanged since it was last written ("behind") or gone ("target_missing"), refused once the
// project has changed it. The write step also serves the divergence resolutions that take the
// library's side.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"
#include "records/deployment_record.h"
#include "records/manifest.h"

namespace velmor::deploy {

// Finds the copy with the library row refreshed from its folder, builds the library manifest
// (its failure is answered) and the copy's, and then: everything equal, or a copy already equal
// to the library, answers "ok" with nothing written (a stale deployed hash stays); a copy edited
// in the project is refused with "项目副本有本地修改或与库内容分叉，禁止推送覆盖，请先处理冲突";
// a copy that is behind, or whose folder is gone, is written as write_library_into_copy does. A
// copy hash that cannot be built while something still stands at the copy's place (a file, a
// broken link, an unreadable folder) answers the manifest's failure and writes nothing. Lookup
// failures as find_project_copy. Requires: DB lock held.
Result<records::ProjectDeploymentResult> push_project_copy(DeployEnv& env,
                                                           std::string_view library_skill_id,
                                                           std::string_view project_root);

// Replaces the copy folder's content with the library's, as `manifest` (built from
// `library_folder` just before) lists it, and records the deployment "ok" with the manifest's
// hash. With `current` (the copy's manifest, built just before), files the copy already holds
// unchanged, with the library file's permissions, are taken over from it rather than copied
// again; every library file is found before the project is touched and copied with its
// permissions. Refusals, which change nothing: the read's texts,
// guard_source_target's texts, "目标是外部链接，部署记录未授权替换" (a link stands at the copy's
// place) and "目标是真实文件，本应用从不部署裸文件，拒绝操作". The copy folder is announced to
// the self-write suppression, then rewritten with its row through rewrite_copy_deployment
// (its texts; the old copy is back after a failure, and after a kill once start-up ran). A
// failed row write leaves the copy holding the library's content and answers the database's
// text.
Result<void> write_library_into_copy(DeployEnv& env, const std::filesystem::path& library_folder,
                                     const records::SkillManifest& manifest,
                                     const std::filesystem::path& copy_folder,
                                     const records::DeploymentRecord& deployment,
                                     const records::SkillManifest* current = nullptr);

// write_library_into_copy with the library manifest built first (its failure is answered).
Result<void> overwrite_project_copy(DeployEnv& env, const std::filesystem::path& library_folder,
                                    const std::filesystem::path& copy_folder,
                                    const records::DeploymentRecord& deployment,
                                    const records::SkillManifest* current = nullptr);

}  // namespace velmor::deploy
