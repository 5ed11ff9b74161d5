// The texts with which installing, updating and linking cloud skills fail. They reach the page
// byte for byte, so none may be reworded; a "{}" is filled with a path, an id or the cause.
#pragma once

#include <string_view>

namespace velmor::cloud::msg {

inline constexpr std::string_view kLibrarySkillMissing = "库记录不存在";

// Installing a cloud skill into the library.
inline constexpr std::string_view kSkillMdMissing = "技能缺少 SKILL.md";
inline constexpr std::string_view kInstallRestoreFailed = "原库目录未能恢复，内容保留在 {}: {}";
inline constexpr std::string_view kInstallRowsFailed = "库记录写入失败，已清理库目录: {}";
inline constexpr std::string_view kLibraryEntityMissing = "库实体缺失: {}";

// Updating a cloud-managed library skill. When the old content cannot be moved back, the
// "restored" ending gives way to the place where the old content waits.
inline constexpr std::string_view kUpdateNoIdentity = "库记录无云端身份，无法执行云端更新";
inline constexpr std::string_view kUpdateLocallyModified =
    "本地库内容已修改，需先处理冲突，未执行更新";
inline constexpr std::string_view kUpdateSnapshotFailed = "无法创建更新前快照: {}";
inline constexpr std::string_view kUpdatePlaceFailed = "更新失败，已恢复原库目录: {}";
inline constexpr std::string_view kUpdatePlaceFailedKept =
    "更新失败，原库目录未能恢复，内容保留在 {}: {}";
inline constexpr std::string_view kUpdateMisplaced = "更新落位到非预期目录 {}，已恢复原库目录";
inline constexpr std::string_view kUpdateMisplacedKept =
    "更新落位到非预期目录 {}，原库目录未能恢复，内容保留在 {}";
inline constexpr std::string_view kUpdateRowsFailed = "更新记录失败，已恢复原库目录: {}";
inline constexpr std::string_view kUpdateRowsFailedKept =
    "更新记录失败，原库目录未能恢复，内容保留在 {}: {}";

// Bringing copy deployments to the updated content.
inline constexpr std::string_view kCopyModifiedRefused =
    "目标副本有本地修改或与库分叉，拒绝自动覆盖";
inline constexpr std::string_view kCopyTargetMismatch = "目标对象与部署记录不一致";
inline constexpr std::string_view kCopyRealignFailed = "复制部署对齐失败";

// Completing a claim.
inline constexpr std::string_view kClaimedByOtherCloudSkill =
    "该技能已归属其他云端身份，请先移出本地库后再重新发布";

// Identity index files.
inline constexpr std::string_view kIndexPathNoParent = "索引路径缺少父目录";
inline constexpr std::string_view kIndexDirFailed = "无法创建索引目录 {}: {}";
inline constexpr std::string_view kIndexTempWriteFailed = "无法写入索引临时文件 {}: {}";
inline constexpr std::string_view kIndexReplaceFailed = "无法替换索引文件 {}: {}";
inline constexpr std::string_view kIndexRemoveFailed = "无法清理索引文件 {}: {}";

// Writing a claimed folder's row and its owner's attribution.
inline constexpr std::string_view kClaimInsertFailed = "写入库记录失败: {}";
inline constexpr std::string_view kClaimRefreshFailed = "刷新库内容失败: {}";
inline constexpr std::string_view kClaimAttributionFailed = "写入归属指针失败: {}";
inline constexpr std::string_view kClaimLatestFailed = "写入云端版本观察失败: {}";

// Reconciling claims: the registration of the space folders never ran (its runner returned
// without running it).
inline constexpr std::string_view kRegistrationNotRun = "空间目录登记未执行";

// Confirming claims.
inline constexpr std::string_view kConfirmRootUnavailable = "库目录不可用: {}";
inline constexpr std::string_view kConfirmOutsideSpace = "候选路径不属于该空间目录";
inline constexpr std::string_view kConfirmFolderGone = "库实体已不存在";
inline constexpr std::string_view kConfirmSlugMismatch = "云端技能 slug 与本地目录不一致";
inline constexpr std::string_view kConfirmContentChanged = "本地内容已变化，请重新扫描后确认";
inline constexpr std::string_view kConfirmCloudIncomplete = "云端技能或版本信息不完整";
inline constexpr std::string_view kConfirmBaseUnknown = "基线版本不在云端版本列表中";
inline constexpr std::string_view kConfirmLatestUnknown = "最新版本不在云端版本列表中";
inline constexpr std::string_view kConfirmLinkedElsewhere = "该云端技能已关联到其他本地实体";

// Snapshots of a library skill into a workspace.
inline constexpr std::string_view kSnapshotSourceMissing =
    "缺少来源实体标识：library_skill_id 或 owner_user_id + cloud_skill_id 至少其一";
inline constexpr std::string_view kSnapshotNoAttribution =
    "来源库实体不存在：当前账号没有该云端技能的归属记录";

}  // namespace velmor::cloud::msg
