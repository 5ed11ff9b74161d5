// The texts with which the library's layout, placing, copying and work records fail. They reach
// the page byte for byte, so none may be reworded; the second "{}" of a two-part text is the
// operating system's description of the cause.
#pragma once

#include <string_view>

namespace velmor::library_store::msg {

// Library layout.
inline constexpr std::string_view kRelPathEmpty = "rel_path 为空";
inline constexpr std::string_view kBadRelPath = "非法 rel_path: {}";
inline constexpr std::string_view kBadWorkspaceId = "非法 workspace_id: {}";
inline constexpr std::string_view kBadSlug = "非法 slug: {}";
inline constexpr std::string_view kSnapshotDirFailed = "无法创建快照目录 {}: {}";

// Records of work in progress.
inline constexpr std::string_view kPendingRecordWriteFailed = "无法写入操作记录 {}: {}";

// Copying a skill folder.
inline constexpr std::string_view kResolveTargetDirFailed = "无法解析目标目录: {}";

// Placing skills into the library.
inline constexpr std::string_view kCreateLibraryDirFailed = "无法创建库目录 {}: {}";
inline constexpr std::string_view kResolveLibraryDirFailed = "无法解析库目录: {}";
inline constexpr std::string_view kCreatePlacementDirFailed = "无法创建落位目录 {}: {}";
inline constexpr std::string_view kLibraryDirExists = "库目录已存在: {}";
inline constexpr std::string_view kCreateStagingDirFailed = "无法创建暂存目录 {}: {}";
inline constexpr std::string_view kPlaceStagingFailed = "落库暂存失败，已清理: {}";
inline constexpr std::string_view kPlaceRenameFailed = "落库替换失败: {}";
inline constexpr std::string_view kCreatePrivateDirFailed = "无法创建库私有目录 {}: {}";

}  // namespace velmor::library_store::msg
