// The texts with which reading and verifying skill folders fail. They reach the page byte for byte,
// so none may be reworded; the second "{}" of a two-part text is the operating system's description
// of the cause.
#pragma once

#include <string_view>

namespace velmor::skill::msg {

// Manifests.
inline constexpr std::string_view kSkillDirUnreadable = "无法读取技能目录 {}: {}";
inline constexpr std::string_view kSkillPathNotDir = "技能路径不是目录: {}";
inline constexpr std::string_view kResolveDirFailed = "无法解析目录 {}: {}";
inline constexpr std::string_view kScanDirFailed = "无法扫描目录 {}: {}";
inline constexpr std::string_view kResolvePathFailed = "无法解析路径 {}: {}";
inline constexpr std::string_view kReadFileFailed = "无法读取文件 {}: {}";

// Reading one skill file.
inline constexpr std::string_view kSkillFilePathUnsafe = "技能文件路径不安全";
inline constexpr std::string_view kSkillFileUnreadable = "无法读取技能文件 {}: {}";
inline constexpr std::string_view kSkillFileOutsideOrNotRegular =
    "技能文件位于技能目录之外或不是普通文件";

// Verification of downloaded files, in the order of the checks.
inline constexpr std::string_view kFileCountMismatch = "下载文件数量与 Manifest 不一致";
inline constexpr std::string_view kDownloadTooLarge = "下载技能超过文件数量或总容量限制";
inline constexpr std::string_view kDuplicatePaths = "Manifest 或下载内容包含重复路径";
inline constexpr std::string_view kFileTooLarge = "下载文件超过容量限制: {}";
inline constexpr std::string_view kFileMissing = "下载内容缺少文件: {}";
inline constexpr std::string_view kFileSizeMismatch = "文件大小校验失败: {}";
inline constexpr std::string_view kFileChecksumMismatch = "文件校验和失败: {}";
inline constexpr std::string_view kTotalSizeMismatch = "Manifest 总大小校验失败";
inline constexpr std::string_view kContentHashMismatch = "Manifest 内容哈希校验失败";

}  // namespace velmor::skill::msg
