// The scan's fixed texts: issue codes, the one fixed issue message, the refusals of a scan
// source folder, and the texts of uninstalling scanned skills. They reach the page byte for byte;
// none may be reworded.
#pragma once

#include <string_view>

namespace velmor::scan::msg {

// Issue codes.
inline constexpr std::string_view kUnreadableDirectory = "unreadable_directory";
inline constexpr std::string_view kUnreadableSkill = "unreadable_skill";
inline constexpr std::string_view kPermissionDenied = "permission_denied";
inline constexpr std::string_view kLinkOutsideRoot = "link_outside_root";

inline constexpr std::string_view kLinkOutsideRootMessage = "符号链接指向扫描根目录外部，已跳过";

// Checking a scan source folder.
inline constexpr std::string_view kSourceNotAbsolute = "扫描目录必须使用绝对路径";
inline constexpr std::string_view kSourceUnreachable = "无法访问扫描目录：{}";
inline constexpr std::string_view kSourceNotDirectory = "扫描路径不是目录";

// Uninstalling scanned skills: refusals, in the order of the checks, then staging and roll-back.
inline constexpr std::string_view kNothingToUninstall = "没有可删除的技能目录";
inline constexpr std::string_view kUninstallPathRepeated = "卸载路径重复：{}";
inline constexpr std::string_view kNotInLastScan = "路径不在最近扫描结果中，拒绝删除：{}";
inline constexpr std::string_view kSkillDirMissing = "技能目录不存在：{}";
inline constexpr std::string_view kNotASkillDir = "卸载目标不是普通技能目录：{}";
inline constexpr std::string_view kSkillDirNoParent = "技能目录缺少父目录：{}";
inline constexpr std::string_view kCloseIdeFirst = "请先关闭正在使用该技能的 IDE 再卸载";
inline constexpr std::string_view kStageUninstallFailed = "无法暂存待卸载技能目录 {}: {}";
inline constexpr std::string_view kRestorePlaceTaken = "原路径已被占用：{}";
inline constexpr std::string_view kRestoreMoveFailed = "{}: {}";
inline constexpr std::string_view kRestoreIncomplete = "卸载回滚未完整恢复：{}";
inline constexpr std::string_view kRestoreNoteSeparator = "; ";
// A log record (target velmor_lib::commands::skills), not an answer.
inline constexpr std::string_view kUninstallCleanupLeft =
    "卸载暂存目录清理失败，将保留待后续清理: {} ({})";

}  // namespace velmor::scan::msg
