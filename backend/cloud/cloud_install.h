// Installing one version of a cloud skill into the library: the downloaded files checked against
// the manifest, written into the library skill that stands for the cloud skill (or a new one in
// the workspace's space folder), recorded with the owner's attribution and the cloud listing,
// and deployed to the requested agent instances and project roots.
#pragma once

#include <span>

#include "agents/detection_context.h"
#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/cloud_command_args.h"
#include "records/cloud_results.h"
#include "records/scan_records.h"

namespace velmor::cloud {

// The install itself. Verifies the files again, requires a top-level "SKILL.md" entry
// ("技能缺少 SKILL.md"), chooses the skill and folder (install_choice.h), and unless
// `confirmOverwrite` refuses a target held by another skill ("install-collision:<id>") before
// anything is written. The files and every row (record or content columns, attribution, listing,
// author icon) land together: when a row cannot be written, a new folder is removed ("库记录写入
// 失败，已清理库目录: {}") and a reused folder gets its old content back (the failing step's own
// text). Then deploys; a whole-call deploy failure fails the install with the library content and
// rows kept, failed targets are only outcomes. Requires: DB lock held.
Result<records::CloudInstallResult> install_cloud_skill(
    deploy::DeployEnv& env, const records::CloudInstallArgs& request,
    std::span<const records::AgentInstance> instances);

// The install command's work under the lock: refuses an empty or relative project root before
// anything (deploy::check_project_roots), detects the agent instances (sorted by instanceId,
// stable), opens the "cloud_install" journal row (source: the cloud skill id and the content
// hash), installs, finishes the row, and records the installed skill on it
// ("安装已完成，但无法补写操作归属: {}" when that write fails). Verification of the files is the
// caller's, before it takes the lock. Requires: DB lock held.
Result<records::CloudInstallResult> install_cloud_skill_journaled(
    deploy::DeployEnv& env, const agents::DetectionContext& detection,
    const records::CloudInstallArgs& request);

}  // namespace velmor::cloud
