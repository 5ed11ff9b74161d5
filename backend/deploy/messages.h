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

}  // namespace velmor::deploy::msg
