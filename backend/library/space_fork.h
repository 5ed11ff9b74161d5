// Forking a library skill into a workspace's space folder: its folder is copied to
// .spaces/<workspace id>/<slug> as a new library skill with its own id, and the source stays
// where it is.
#pragma once

#include <string_view>

#include "base/result.h"
#include "library/space_env.h"
#include "records/library_results.h"

namespace velmor::library {

// Copies the skill `library_skill_id` into the space of `workspace_id` (paths built on the
// canonical library root). The new row takes the source's slug, texts, content hash and manifest,
// the source's icon trimmed with source "author" (none when blank), and no blob reference,
// overrides, tags, attributions, deployments or local versions. When the source itself sits at
// that place, it is first relocated into its smallest attributed workspace and then copied back.
// The copy is written in the staging folder and moved into place with one rename, so the place
// never holds a partial copy. Success writes the audit row "library_fork_entity" (from,
// sourceId, to).
// Failures: "待分家的库实体不存在", the database's text, "库目录不可用 {}: {}", the texts of
// space_rel_path and library_entity_path, "源实体没有可退回的归属空间，无法分家", the
// relocation's texts, "分家后源实体丢失", "目标空间已有同名实体: {}",
// "源实体不存在（可能已被外部删除，交由级联清理处理）", "分家复制 {} 失败: {}" (source rel path,
// cause) and "分家建记录失败，已清理目标目录: {}" (the database's text; the copy is removed).
// Only a completed preliminary relocation outlives a later failure.
// Requires: DB lock held; no transaction open on the connection.
Result<records::SpaceForkResult> fork_entity_to_space(const SpaceEnv& env,
                                                      std::string_view library_skill_id,
                                                      std::string_view workspace_id);

}  // namespace velmor::library
