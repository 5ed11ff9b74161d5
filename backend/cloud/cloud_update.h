// Updating a library skill that an owner links to a cloud skill with the content of another
// version of that cloud skill: the old folder is kept as a download snapshot, the new content
// takes its place, the rows describe the installed version, old snapshots expire and copy
// deployments follow.
#pragma once

#include <span>
#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/downloaded_file.h"
#include "records/manifest.h"

namespace velmor::cloud {

// What one update installs.
struct CloudUpdate {
  std::string_view owner_user_id;
  std::string_view library_skill_id;
  const records::SkillManifest& manifest;
  std::span<const records::DownloadedSkillFile> files;
  std::string_view cloud_version_id;
  bool force = false;
};

// Refuses "库记录不存在", "库记录无云端身份，无法执行云端更新" and, unless forced, a library whose
// content hash differs from the baseline ("本地库内容已修改，需先处理冲突，未执行更新"). Moves the
// skill folder to `.velmor-snapshots/.velmor-lib-snapshot-<uuid>` ("无法创建更新前快照: {}"),
// places the new content ("更新失败，已恢复原库目录: {}", "更新落位到非预期目录
// {}，已恢复原库目录") and writes content columns, author icon (a custom one stays), the owner's
// attribution at the new version (listing hash kept) and the snapshot row in one transaction
// ("更新记录失败，已恢复原 库目录: {}"). Every failure up to here puts the old folder back; when
// that move fails the text names the snapshot where the old content waits instead
// ("…原库目录未能恢复，内容保留在 {}…"). Then expires all but the 20 newest active snapshots and
// realigns copy deployments; a failure there is answered although the update stays. Only the skill
// folder is announced to the scan watcher. Requires: DB lock held.
Result<void> apply_cloud_update(deploy::DeployEnv& env, const CloudUpdate& update);

// The update command's work under the lock: the "cloud_update" journal row (the skill, the
// version id and the content hash) opened, the update, the row finished "database_committed".
// An unknown skill fails on opening the row. Verification of the files is the caller's, before it
// takes the lock. Requires: DB lock held.
Result<void> apply_cloud_update_journaled(deploy::DeployEnv& env, const CloudUpdate& update);

}  // namespace velmor::cloud
