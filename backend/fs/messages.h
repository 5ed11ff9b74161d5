// The texts with which guarded file operations fail. They reach the page byte for byte, so none may
// be reworded; the second "{}" of a two-part text is the operating system's description of the
// cause.
#pragma once

#include <string_view>

namespace velmor::fs::msg {

// Verification of downloaded files, in the order of the checks.
inline constexpr std::string_view kUnsafeManifestPath = "Manifest 包含不安全路径: {}";

// Overlapping source and target.
inline constexpr std::string_view kSamePath = "源与目标为同一路径 {}，拒绝操作";
inline constexpr std::string_view kSourceUnreachable = "源 {} 不存在或不可访问: {}";
inline constexpr std::string_view kTargetInsideSource =
    "目标 {} 位于源 {} 内部，拒绝操作以避免无限递归";
inline constexpr std::string_view kSourceInsideTarget =
    "源 {} 位于目标 {} 内部，拒绝操作以避免误删源";

// Staging entries aside for deletion, and removing staged entries and snapshots.
inline constexpr std::string_view kStageUnreadable = "无法读取待删除对象 {}: {}";
inline constexpr std::string_view kStageNoName = "目标缺少目录名: {}";
inline constexpr std::string_view kBackupDirFailed = "无法创建备份目录 {}: {}";
inline constexpr std::string_view kStageRenameFailed = "无法暂存待删除对象 {}: {}";
inline constexpr std::string_view kStageNoParent = "目标缺少父目录: {}";
inline constexpr std::string_view kSnapshotUnreadable = "无法读取临时快照 {}: {}";
inline constexpr std::string_view kSnapshotRemoveFailed = "无法清理临时快照 {}: {}";

// Copying, moving and replacing folders.
inline constexpr std::string_view kCreateDirFailed = "无法创建目录 {}: {}";
inline constexpr std::string_view kCopyFailed = "无法复制 {}: {}";
inline constexpr std::string_view kCreateStagedCopyFailed = "无法创建暂存目录: {}";
inline constexpr std::string_view kContentMissing = "内容缺少文件: {}";
inline constexpr std::string_view kMoveSourceRemoveFailed = "复制完成但源目录删除失败 {}: {}";
inline constexpr std::string_view kReplaceStagingFailed = "覆盖暂存失败，已清理临时目录: {}";
inline constexpr std::string_view kReplaceBackupFailed = "无法创建覆盖前快照: {}";
inline constexpr std::string_view kReplaceSwapFailed = "覆盖替换失败，已恢复原目录: {}";
inline constexpr std::string_view kTargetNoParent = "目标缺少父目录";
inline constexpr std::string_view kCreateTargetDirFailed = "无法创建目标目录 {}: {}";
inline constexpr std::string_view kSkillFileLinkUnusable =
    "SKILL.md 是链接，但未指向技能目录内的普通文件，无法复制: {}";

}  // namespace velmor::fs::msg
