// A snapshot of a library skill into a workspace's space folder, its source named directly or as
// the library skill an owner links to a cloud skill; the copy itself is the library's snapshot
// publishing (publish_snapshot_to_space). No journal row of its own, nothing announced to the
// scan watcher.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "library/space_env.h"
#include "records/cloud_results.h"

namespace velmor::cloud {

// Where the snapshot's content comes from: `library_skill_id` when given (taken as it is, the
// other two unread), else the skill `owner_user_id` links to `cloud_skill_id`.
struct SnapshotSource {
  std::optional<std::string> library_skill_id;
  std::optional<std::string> owner_user_id;
  std::optional<std::string> cloud_skill_id;
};

// Fails with "缺少来源实体标识：library_skill_id 或 owner_user_id + cloud_skill_id 至少其一"
// (no source named), the database's text, "来源库实体不存在：当前账号没有该云端技能的归属记录"
// (the owner links no skill to that cloud skill), or publish_snapshot_to_space's texts; the
// lookups change nothing. Requires: DB lock held (env.connection), also over the copy.
Result<records::SnapshotPublishResult> snapshot_library_skill_to_workspace(
    const library::SpaceEnv& env, const SnapshotSource& source, std::string_view workspace_id);

}  // namespace velmor::cloud
