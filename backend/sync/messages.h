// The texts with which skill-folder work fails. They reach the page byte for byte, so none may be
// reworded; the second "{}" of a two-part text is the operating system's description of the cause.
#pragma once

#include <string_view>

namespace velmor::sync::msg {

// Library layout.
inline constexpr std::string_view kRelPathEmpty = "rel_path 为空";
// This text and the two after it take one value, the rejected text itself, and carry no system
// cause.
inline constexpr std::string_view kBadRelPath = "非法 rel_path: {}";
inline constexpr std::string_view kBadWorkspaceId = "非法 workspace_id: {}";
inline constexpr std::string_view kBadSlug = "非法 slug: {}";
inline constexpr std::string_view kSnapshotDirFailed = "无法创建快照目录 {}: {}";

// Manifests.
inline constexpr std::string_view kSkillDirUnreadable = "无法读取技能目录 {}: {}";
// Has one placeholder, for the path: it reports the wrong kind of entry rather than a failed
// system call, so no cause follows.
inline constexpr std::string_view kSkillPathNotDir = "技能路径不是目录: {}";
inline constexpr std::string_view kResolveDirFailed = "无法解析目录 {}: {}";
inline constexpr std::string_view kScanDirFailed = "无法扫描目录 {}: {}";
inline constexpr std::string_view kResolvePathFailed = "无法解析路径 {}: {}";
// Fixed English text without a path or a cause, unlike its neighbours, so it needs no formatting.
inline constexpr std::string_view kPrefixNotFound = "prefix not found";
inline constexpr std::string_view kReadFileFailed = "无法读取文件 {}: {}";

// Reading one skill file.
inline constexpr std::string_view kSkillFilePathUnsafe = "技能文件路径不安全";
inline constexpr std::string_view kSkillFileUnreadable = "无法读取技能文件 {}: {}";
// One text covers two cases, a file outside the skill folder and an entry that is not a regular
// file, so whoever reads the message cannot tell which one applied.
inline constexpr std::string_view kSkillFileOutsideOrNotRegular =
    "技能文件位于技能目录之外或不是普通文件";

// Verification of downloaded files, in the order of the checks.
inline constexpr std::string_view kFileCountMismatch = "下载文件数量与 Manifest 不一致";
// Covers the limit on the number of files and the limit on the total size in one text; a single
// file over its own limit has kFileTooLarge, which names the file.
inline constexpr std::string_view kDownloadTooLarge = "下载技能超过文件数量或总容量限制";
inline constexpr std::string_view kDuplicatePaths = "Manifest 或下载内容包含重复路径";
inline constexpr std::string_view kUnsafeManifestPath = "Manifest 包含不安全路径: {}";
inline constexpr std::string_view kFileTooLarge = "下载文件超过容量限制: {}";
inline constexpr std::string_view kFileMissing = "下载内容缺少文件: {}";
inline constexpr std::string_view kFileSizeMismatch = "文件大小校验失败: {}";
inline constexpr std::string_view kFileChecksumMismatch = "文件校验和失败: {}";
// The total size and the content hash concern the manifest as a whole, so these two texts name no
// file, unlike the size and checksum texts above.
inline constexpr std::string_view kTotalSizeMismatch = "Manifest 总大小校验失败";
inline constexpr std::string_view kContentHashMismatch = "Manifest 内容哈希校验失败";

// What occupies a deployment target, and what the caller may replace there.
inline constexpr std::string_view kTargetUnreadable = "无法读取目标 {}: {}";
inline constexpr std::string_view kForeignLinkRefused = "目标是外部链接，部署记录未授权替换";
inline constexpr std::string_view kRealDirRefused = "目标是真实目录，无法证明属于本应用，拒绝覆盖";
inline constexpr std::string_view kRealFileRefused =
    "目标是真实文件，本应用从不部署裸文件，拒绝操作";

// Clearing a deployment target.
inline constexpr std::string_view kLinkUnreadable = "无法读取链接 {}: {}";
inline constexpr std::string_view kRemoveDirLinkFailed = "无法移除目录链接 {}: {}";
inline constexpr std::string_view kRemoveLinkFailed = "无法移除链接 {}: {}";
inline constexpr std::string_view kRemoveDirFailed = "无法移除目录 {}: {}";
inline constexpr std::string_view kRealFileNotRemoved = "拒绝移除真实文件 {}";

// Overlapping source and target.
inline constexpr std::string_view kSamePath = "源与目标为同一路径 {}，拒绝操作";
inline constexpr std::string_view kSourceUnreachable = "源 {} 不存在或不可访问: {}";
// Both placeholders are paths here, the target first and then the source; kSourceInsideTarget
// takes them the other way round. Swapped arguments would still compile and would name the folders
// wrongly.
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
// Takes only the cause, while kCreateStagingDirFailed begins with the same words and takes the
// path before it.
inline constexpr std::string_view kCreateStagedCopyFailed = "无法创建暂存目录: {}";
inline constexpr std::string_view kContentMissing = "内容缺少文件: {}";
// Reports a half-finished move: the copy is complete and only removing the source failed, so the
// content may exist in both places.
inline constexpr std::string_view kMoveSourceRemoveFailed = "复制完成但源目录删除失败 {}: {}";
inline constexpr std::string_view kReplaceStagingFailed = "覆盖暂存失败，已清理临时目录: {}";
inline constexpr std::string_view kReplaceBackupFailed = "无法创建覆盖前快照: {}";
// The text states that the original folder has been put back, so it fits only a failure after
// which that has happened.
inline constexpr std::string_view kReplaceSwapFailed = "覆盖替换失败，已恢复原目录: {}";
inline constexpr std::string_view kTargetNoParent = "目标缺少父目录";
inline constexpr std::string_view kCreateTargetDirFailed = "无法创建目标目录 {}: {}";
// copy_skill_into_dir passes only the cause. fmt ignores surplus arguments, so passing the path
// before it would compile, print the path and lose the cause.
inline constexpr std::string_view kResolveTargetDirFailed = "无法解析目标目录: {}";

// Placing skills into the library, and the staging folder.
inline constexpr std::string_view kCreateLibraryDirFailed = "无法创建库目录 {}: {}";
inline constexpr std::string_view kResolveLibraryDirFailed = "无法解析库目录: {}";
inline constexpr std::string_view kCreatePlacementDirFailed = "无法创建落位目录 {}: {}";
inline constexpr std::string_view kLibraryDirExists = "库目录已存在: {}";
inline constexpr std::string_view kCreateStagingDirFailed = "无法创建暂存目录 {}: {}";
inline constexpr std::string_view kPlaceStagingFailed = "落库暂存失败，已清理: {}";
inline constexpr std::string_view kPlaceRenameFailed = "落库替换失败: {}";
inline constexpr std::string_view kCreatePrivateDirFailed = "无法创建库私有目录 {}: {}";
inline constexpr std::string_view kScanStagingFailed = "无法扫描暂存目录 {}: {}";
// The path is that of one entry inside the staging folder, although the wording says staging
// folder; kScanStagingFailed is the text for the folder itself.
inline constexpr std::string_view kStagingEntryUnreadable = "无法读取暂存目录 {}: {}";
inline constexpr std::string_view kStagingEntryRemoveFailed = "无法清理暂存目录 {}: {}";

// Link deployments.
inline constexpr std::string_view kLinkDeploymentFailed =
    "无法创建链接部署（软链失败：{}；junction 失败：{}）";
// Takes the symlink cause first and the junction cause second, the same order as
// kLinkDeploymentFailed.
inline constexpr std::string_view kLinkFallbackReason = "symlink_failed: {}; junction_failed: {}";

}  // namespace velmor::sync::msg
