// Uninstalling skills a scan found: only folders and links the last scan listed, each first moved
// aside beside itself under ".velmor-uninstall-<uuid>", and deleted only once every one has been
// moved; a failed move puts the earlier ones back. Afterwards folders the deletions left empty
// are removed, up to (never including) the agents' skill folders and the caller's roots.
//
// Not announced to the self-write suppression: the scan watcher reports these changes.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "agents/detection_context.h"
#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"

namespace velmor::scan {

// The canonical text of `path`, or, when it does not resolve, its text without trailing "/".
std::string normalize_path_lenient(const std::filesystem::path& path,
                                   platform::FileOps& ops = platform::system_file_ops());

// Checks every path before anything moves, failing with the first refusal: "没有可删除的技能目录"
// (no path), "卸载路径重复：{}" (exact text seen before), "路径不在最近扫描结果中，拒绝删除：{}"
// (not exactly one of `last_scan_paths`), "技能目录不存在：{}" (no entry),
// "卸载目标不是普通技能目录：{}" (neither a folder nor a link, or a real folder without a top-level
// SKILL.md file). Then stages every path; a failure restores the staged ones and fails with
// "卸载回滚未完整恢复：{}" (what could not be restored), "技能目录缺少父目录：{}",
// "请先关闭正在使用该技能的 IDE 再卸载" (access denied) or "无法暂存待卸载技能目录 {}: {}". Once
// all are staged the call succeeds: a staged entry that cannot be deleted is logged and keeps its
// hidden name. A link is removed itself, never its target. Returns `paths`.
Result<std::vector<std::string>> uninstall_skill_dirs(
    std::span<const std::string> paths, std::span<const std::string> last_scan_paths,
    std::span<const std::string> roots, platform::FileOps& ops = platform::system_file_ops());

// uninstall_skill_dirs with the last scan's paths from the stored scan state and, as roots,
// `custom_roots` followed by the skill folders of the detected agents (by instanceId). Requires:
// DB lock held (the agent detection runs under it). Fails also with the database's text.
Result<std::vector<std::string>> uninstall_scanned_skills(
    db::Connection& connection, const agents::DetectionContext& detection,
    std::span<const std::string> paths, std::span<const std::string> custom_roots,
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::scan
