// Switching a deployment between a link and a copy of its library folder, keeping its row (id,
// target, scope, agent or project). A link becomes a copy only while it still leads to the library
// folder or is gone; a copy becomes a link only while it holds exactly the library's content, so
// no local change is ever thrown away. The old target waits aside as ".velmor-switch-<uuid>-<name>"
// until the row records the new mode.
#pragma once

#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/enums.h"

namespace velmor::deploy {

// A deployment already of `mode` succeeds untouched. Refusals, each changing nothing:
// find_skill_deployment's texts, the library layout's and manifest's texts, "目标缺少父目录",
// "目标缺少目录名"; to a copy: inspect_link's text and
// "软链目标已断裂或被替换，请先完成链接修复处置，再切换为复制" (anything but the library's link
// or nothing); to a link: the copy's manifest failure,
// "目标副本与库内容不一致，无法转为链接，请先对齐", inspect_link's text, the refusals of a link or
// file at a copy's target, and guard_source_target's texts. Then the target is announced and moved
// aside (staging texts), the copy or link is made (copy_skill_into_dir's texts; or
// "无法创建链接部署（软链失败：{}；junction 失败：{}）", never a copy in its stead) and the row
// rewritten (mode, deployed hash the library's, health "ok", no fallback reason or error). A
// failure there removes only what was just made (a link, or the folder copied) and moves the old
// target back; the row is unchanged; a project row refuses the link mode this way. The old
// target's deletion afterwards answers its failure ("无法读取临时快照 {}: {}",
// "无法清理临时快照 {}: {}") although the switch is done. Requires: DB lock held.
Result<void> apply_mode_switch(DeployEnv& env, std::string_view library_skill_id,
                               std::string_view deployment_id, records::DeploymentMode mode);

// The command's work: apply_mode_switch inside its "library_mode_switch" journal row
// (source_path the deployment id, target_path the mode), finished "database_committed" or
// "failed".
Result<void> apply_mode_switch_journaled(DeployEnv& env, std::string_view library_skill_id,
                                         std::string_view deployment_id,
                                         records::DeploymentMode mode);

}  // namespace velmor::deploy
