// The texts with which inspecting, clearing and linking deployment targets fail. They reach the
// page byte for byte, so none may be reworded; the second "{}" of a two-part text is the operating
// system's description of the cause.
#pragma once

#include <string_view>

namespace velmor::deploy::msg {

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

// Link deployments.
inline constexpr std::string_view kLinkDeploymentFailed =
    "无法创建链接部署（软链失败：{}；junction 失败：{}）";
inline constexpr std::string_view kLinkFallbackReason = "symlink_failed: {}; junction_failed: {}";

// Deploying a library skill: the whole call, agent instances and project roots. A target held by
// another library skill's deployment fails with the collision marker followed directly by that
// skill's id; the page recognises the prefix and offers to overwrite.
inline constexpr std::string_view kLibrarySkillMissing = "库记录不存在";
inline constexpr std::string_view kInstallCollision = "install-collision:{}";
inline constexpr std::string_view kInstanceNotDetected = "未检测到智能体实例: {}";
inline constexpr std::string_view kNoSkillDir = "智能体 {} 没有可用的技能目录";
inline constexpr std::string_view kCopyModifiedRefused =
    "目标副本有本地修改或与库分叉，拒绝自动覆盖";
inline constexpr std::string_view kProjectTargetOccupied =
    "项目技能目标被真实文件或外部链接占用，拒绝覆盖";
inline constexpr std::string_view kProjectSkillUnreadable = "无法读取项目技能 {}: {}";
inline constexpr std::string_view kProjectRootEmpty = "项目根目录不能为空";
inline constexpr std::string_view kProjectRootRelative = "项目根目录必须是绝对路径: {}";

// Removing a deployment or a library skill.
inline constexpr std::string_view kDeploymentMissing = "部署记录不存在";
inline constexpr std::string_view kUninstallBackupLeft =
    "清理卸载暂存备份失败（将保留隐藏备份）: {}";
inline constexpr std::string_view kLibraryRemoveBackupLeft =
    "清理移出库暂存备份失败（将保留隐藏备份）: {}";

// Replaced links, link repair and mode switches.
inline constexpr std::string_view kTargetNoName = "目标缺少目录名";
inline constexpr std::string_view kLinkReplacedNeedsLink = "只有软链部署支持 link_replaced 处置";
inline constexpr std::string_view kNotLinkReplaced = "目标当前状态为 {}，不是 link_replaced";
inline constexpr std::string_view kRepairNeedsLink = "只有软链部署支持链接修复";
inline constexpr std::string_view kRepairRealTarget =
    "目标已被真实目录或文件替换，拒绝自动覆盖，请先确认处置";
inline constexpr std::string_view kRepairNeedsConfirm = "目标是外部链接，需确认后才能重建正确链接";
inline constexpr std::string_view kSwitchLinkBroken =
    "软链目标已断裂或被替换，请先完成链接修复处置，再切换为复制";
inline constexpr std::string_view kSwitchCopyDiffers =
    "目标副本与库内容不一致，无法转为链接，请先对齐";

// Project copies: finding one, and the refusals of push, pull and the divergence resolution.
inline constexpr std::string_view kProjectNotLinked = "该技能尚未关联到该项目";
inline constexpr std::string_view kProjectSkillDirUnreadable = "无法读取项目技能目录 {}: {}";
inline constexpr std::string_view kPushRefused =
    "项目副本有本地修改或与库内容分叉，禁止推送覆盖，请先处理冲突";
inline constexpr std::string_view kPullBehindRefused = "库内容更新于项目副本，请先推送再收回";
inline constexpr std::string_view kPullDivergedRefused =
    "项目与库内容均被修改，请使用冲突三选一处理";
inline constexpr std::string_view kNotDiverged = "当前项目状态不是分叉，无需三选一: {}";
inline constexpr std::string_view kUnknownDivergenceAction = "未知分叉处置: {}";

// Taking a project copy back into the library: by a pull, and by the divergence resolution that
// keeps the project's side. When the previous library folder could not be moved back, the text
// names the snapshot that still holds it instead of saying it was restored.
inline constexpr std::string_view kPullSnapshotFailed = "无法创建收回前快照: {}";
inline constexpr std::string_view kPullPlaceFailed = "收回失败，已恢复原库目录: {}";
inline constexpr std::string_view kPullPlaceFailedKept =
    "收回失败，原库目录未能恢复，内容保留在 {}: {}";
inline constexpr std::string_view kPullRecordFailed = "收回记录失败，已恢复原库目录: {}";
inline constexpr std::string_view kPullRecordFailedKept =
    "收回记录失败，原库目录未能恢复，内容保留在 {}: {}";
inline constexpr std::string_view kKeepTargetSnapshotFailed = "无法创建快照: {}";
inline constexpr std::string_view kKeepTargetPlaceFailed = "处置失败，已恢复原库目录: {}";
inline constexpr std::string_view kKeepTargetPlaceFailedKept =
    "处置失败，原库目录未能恢复，内容保留在 {}: {}";
inline constexpr std::string_view kKeepTargetRecordFailed = "处置记录失败，已恢复原库目录: {}";
inline constexpr std::string_view kKeepTargetRecordFailedKept =
    "处置记录失败，原库目录未能恢复，内容保留在 {}: {}";
inline constexpr std::string_view kKeepBothMoveFailed = "无法保留项目副本: {}";

}  // namespace velmor::deploy::msg
