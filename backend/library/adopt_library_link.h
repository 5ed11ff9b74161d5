// Adoption of a library link: a link in an agent's skill folder that already leads to a folder
// inside the library but is described by no deployment row. Nothing on disk changes: the target
// gets a library record when it has none, and the link is recorded as an agent-global "symlink"
// deployment of that skill.
//
// Requires: DB lock held for the whole call. Building a new record reads the target's files
// under it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "library/link_adoption.h"
#include "platform/file_ops.h"
#include "records/deployment_record.h"
#include "records/library_skill_record.h"
#include "records/scan_records.h"

namespace velmor::library {

// Records the link at `link_path`. A link that a deployment row already describes is left as it
// is (already registered). Failures, in the order of the checks: "无法读取链接 {}: {}",
// "登记目标不是目录链接: {}", "库内链接指向的目标不可读: {}", the database's text,
// "库目录不可用: {}", "链接目标不在本地库内，不能原地登记: {}", "链接目标不能是库根目录",
// "库内链接目标不是目录: {}", "无法计算实体相对库根路径", "库内链接目标目录名无效",
// "非法 rel_path: {}" (a target path the library cannot hold as a rel path), the record
// builder's texts, and those of commit_library_link_adoption.
Result<LinkAdoptionOutcome> adopt_library_link(
    db::Connection& connection, const std::filesystem::path& library_root,
    const std::filesystem::path& link_path, std::span<const records::AgentInstance> instances,
    platform::FileOps& ops = platform::system_file_ops());

// Writes the deployment row of the link (and `new_record` first, when given) in one transaction,
// replacing any other skill's row at the same target, then the audit event. Without a new
// record, a skill that already has an agent-global row for the link's owning instance is left as
// it is (already registered, nothing written). Fails with the database's text,
// "库内链接登记失败: {}" or "库内链接登记事务提交失败: {}", leaving the rows as they were.
Result<LinkAdoptionOutcome> commit_library_link_adoption(
    db::Connection& connection, const std::filesystem::path& link_path,
    std::span<const records::AgentInstance> instances, const std::string& library_skill_id,
    const std::string& slug, const std::string& deployed_hash,
    const std::optional<records::LibrarySkillRecord>& new_record,
    platform::FileOps& ops = platform::system_file_ops());

// True when a row has scope agent_global and the agent instance id `instance_id` (both absent
// counts as equal).
bool has_instance_deployment(std::span<const records::DeploymentRecord> rows,
                             const std::optional<std::string>& instance_id);

}  // namespace velmor::library
