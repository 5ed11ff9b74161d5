// Publishing a snapshot of a library skill into a workspace's space folder: a copy of the
// skill's current content as a new library skill at .spaces/<workspace id>/<slug>, or the
// library skill already there with the same content. The source, its deployments, attributions
// and local versions are never changed. The cloud command that shares a skill into a workspace
// calls this.
#pragma once

#include <string_view>

#include "base/result.h"
#include "library/space_env.h"
#include "records/cloud_results.h"

namespace velmor::library {

// Builds the manifest of the source's folder (paths built on the canonical library root, which
// is created first when missing). When the space already holds a row at the source's slug whose
// stored content hash equals the manifest's, that row answers (`reused` true) and nothing is
// written or looked at on disk. Otherwise the content is placed at the first free slug among
// the source's slug, slug-2, slug-3 … (a name is taken by a row, by anything on disk following
// links, or when it makes no valid rel path) and a new row is stored: the source's effective
// texts and display overrides, its icon fields and tags, the fresh manifest and hash, both times
// now; then the audit row "library_snapshot_publish" (relPath, sourceLibrarySkillId,
// workspaceId). Failures: "目标空间标识不能为空" (before anything is read), the database's text,
// "来源库实体不存在", "无法创建库目录 {}: {}", "库目录不可用 {}: {}", the texts of
// library_entity_path and space_rel_path (an unsafe workspace id), "读取来源实体失败 {}: {}"
// (source folder, manifest text), the texts of reading the files and of place_into_library
// (which leaves nothing behind), and "快照发布落库失败，已清理副本: {}" (the copy is removed).
// Requires: DB lock held.
Result<records::SnapshotPublishResult> publish_snapshot_to_space(
    const SpaceEnv& env, std::string_view source_library_skill_id, std::string_view workspace_id);

}  // namespace velmor::library
