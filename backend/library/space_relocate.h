// Moving a library skill into a workspace's space folder: its folder moves to
// .spaces/<workspace id>/<slug>, its row keeps its id and gets the new rel path, and its link
// deployments are re-pointed at the new folder (copies stay as they are). It all happens or none
// of it does: the old links wait beside their targets and the row changes run in one transaction
// until every step has worked, so a failure puts the folder, the links and the rows back.
#pragma once

#include <string_view>

#include "base/result.h"
#include "library/space_env.h"
#include "records/library_results.h"

namespace velmor::library {

// Relocates the skill `library_skill_id` into the space of `workspace_id`, with every path built
// on the canonical library root. A skill already at its space place answers `alreadyInPlace`
// with `relinked` 0 and nothing written or checked on disk (its folder may even be missing).
// Otherwise `relinked` counts the link deployments re-pointed; a link deployment with nothing at
// its target, or with a real folder or file there, keeps its row and is not counted. The row of
// a link that fell back to a copy records the copy. Success writes the audit row
// "library_relocate_entity" (from, relinked, to).
// Failures, with nothing changed: "待迁移的库实体不存在", the database's text,
// "库目录不可用 {}: {}", the texts of space_rel_path and library_entity_path,
// "源实体不存在（可能已被外部删除，交由级联清理处理）", "目标空间已有同名实体: {}" (anything at
// the target, a dangling link too), "迁移 {} 失败: {}" (old rel path; the cause of a failed move
// or link) and "迁移 {} 改写落位失败，已恢复原目录: {}" (old rel path, the database's text).
// Requires: DB lock held; no transaction open on the connection.
Result<records::SpaceRelocateResult> relocate_entity_to_space(const SpaceEnv& env,
                                                              std::string_view library_skill_id,
                                                              std::string_view workspace_id);

}  // namespace velmor::library
