// Adoption of a foreign link: a directory link in an agent's skill folder that leads to a skill
// folder outside the library. The content joins the library (copied into a new folder directly
// in the root, or matched with a library skill of the same content hash), the link is re-pointed
// at the library folder and recorded as an agent-global deployment. The outside folder is never
// changed.
//
// Requires: DB lock held for the whole call (all reads and writes use the one connection). File
// work (manifest, copy, relinking) happens under it. Nothing is announced to the scan watcher.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "library/link_adoption.h"
#include "platform/file_ops.h"
#include "platform/link_ops.h"
#include "records/library_skill_record.h"
#include "records/scan_records.h"

namespace velmor::library {

// Adopts the link at `link_path`. A link that a deployment row already describes is left as it
// is (already registered). Failures, in the order of the checks: "无法读取链接 {}: {}",
// "入库目标不是目录链接: {}", "外部链接指向的目标不可读: {}", the database's text,
// "无法创建库目录 {}: {}", "库目录不可用: {}", "链接已指向本地库，无需入库" (the target lies in
// the library root), the manifest builder's text, "外部技能实体缺少 SKILL.md: {}", the texts of
// reading and placing the files, "链接缺少父目录", "链接目录名无效", the link deployment's texts,
// "入库登记失败，已恢复原链接: {}" and "入库事务提交失败，已恢复原链接: {}". On a failure after
// content was copied in, the new folder is removed again, unless the link could not be put back
// and still leads to it; on a failed row write the link is put back as it was.
Result<LinkAdoptionOutcome> adopt_foreign_link(
    db::Connection& connection, const std::filesystem::path& library_root,
    const std::filesystem::path& link_path, std::span<const records::AgentInstance> instances,
    platform::FileOps& ops = platform::system_file_ops(),
    platform::LinkOps& links = platform::system_link_ops());

// The first skill (in the given order) whose content hash is `content_hash` and whose folder
// below the resolved root exists (links followed); skills with an unusable rel path are passed
// over.
std::optional<records::LibrarySkillRecord> find_existing_skill_by_hash(
    std::span<const records::LibrarySkillRecord> skills, std::string_view content_hash,
    const std::filesystem::path& canonical_root,
    platform::FileOps& ops = platform::system_file_ops());

// Puts a link back at `link_path` after a failed adoption: removes what stands there now (a link
// or a folder this adoption made; never a file) and makes a link to `old_target` (or, without
// one, to `canonical_target`), else copies `canonical_target` there. When what stands there
// cannot be removed, nothing is made, so nothing is ever written through it. Never fails.
void restore_foreign_link(const std::filesystem::path& link_path,
                          const std::optional<std::filesystem::path>& old_target,
                          const std::filesystem::path& canonical_target,
                          platform::FileOps& ops = platform::system_file_ops(),
                          platform::LinkOps& links = platform::system_link_ops());

}  // namespace velmor::library
