// Removing one deployment: the link or copy at its target and its row. Nothing is deleted in
// place: the target moves to a hidden ".velmor-uninstall-<uuid>-<name>" sibling, the row is
// deleted, and only then is the sibling deleted; if the row cannot be deleted the target comes
// back under its own name.
#pragma once

#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"

namespace velmor::deploy {

// Removes the deployment `deployment_id` of the skill `library_skill_id`. Refusals, which change
// nothing: "部署记录不存在" (no such deployment of this skill), "无法读取目标 {}: {}", what
// occupies the target when the row's mode does not cover it ("目标是外部链接，部署记录未授权替换"
// for a copy row, "目标是真实目录，无法证明属于本应用，拒绝覆盖" for a link row,
// "目标是真实文件，本应用从不部署裸文件，拒绝操作"), "目标缺少父目录: {}" and the staging texts.
// A database failure puts the target back and answers the engine's text. A link is removed as a
// link; what it leads to is never touched. A sibling that cannot be deleted after success stays
// (logged).
Result<void> uninstall_deployment(DeployEnv& env, std::string_view library_skill_id,
                                  std::string_view deployment_id);

// The remove-deployment command's work: the "library_uninstall" journal row (its target_path
// holds the deployment id) around uninstall_deployment, finished "database_committed" or
// "failed". An unknown skill fails on opening the row and nothing else happens.
Result<void> uninstall_deployment_journaled(DeployEnv& env, std::string_view library_skill_id,
                                            std::string_view deployment_id);

}  // namespace velmor::deploy
