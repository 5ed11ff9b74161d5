// The texts with which installing, updating and linking cloud skills fail. They reach the page
// byte for byte, so none may be reworded; a "{}" is filled with a path, an id or the cause.
#pragma once

#include <string_view>

namespace velmor::cloud::msg {

inline constexpr std::string_view kLibrarySkillMissing = "库记录不存在";

// Installing a cloud skill into the library.
inline constexpr std::string_view kSkillMdMissing = "技能缺少 SKILL.md";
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

}  // namespace velmor::cloud::msg
