// The texts with which library layout, placement and staging fail. They reach the page byte for
// byte, so none may be reworded; the second "{}" of a two-part text is the operating system's
// description of the cause.
#pragma once

#include <string_view>

namespace velmor::library::msg {

// Library layout.
inline constexpr std::string_view kRelPathEmpty = "rel_path 为空";
inline constexpr std::string_view kBadRelPath = "非法 rel_path: {}";
inline constexpr std::string_view kBadWorkspaceId = "非法 workspace_id: {}";
inline constexpr std::string_view kBadSlug = "非法 slug: {}";
inline constexpr std::string_view kSnapshotDirFailed = "无法创建快照目录 {}: {}";

// The library listing's health refresh (a log record, not an error).
inline constexpr std::string_view kProjectCopyDeletedLog = "项目副本已被外部删除，清理部署记录: {}";

// Copying, moving and replacing folders.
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
inline constexpr std::string_view kStagingEntryUnreadable = "无法读取暂存目录 {}: {}";
inline constexpr std::string_view kStagingEntryRemoveFailed = "无法清理暂存目录 {}: {}";

// Staged icons.
inline constexpr std::string_view kStagedIconRef = "local:{}";
inline constexpr std::string_view kStagedIconBytesEmpty = "图标字节为空";
inline constexpr std::string_view kBadStagedIconRef = "非法的暂存图标引用: {}";
inline constexpr std::string_view kStagedIconMissing = "暂存图标不存在: {}";

// Icon templates and the system asset cache.
inline constexpr std::string_view kIconTemplateKey = "Icon {:02}";
inline constexpr std::string_view kBlobRef = "blob:{}";
inline constexpr std::string_view kIconTemplateUrl = "{}/system/skill-icons/{}.png";
inline constexpr std::string_view kAssetTempFileName = ".{}.{}.tmp";
inline constexpr std::string_view kUnknownIconTemplate = "未知图标模板: {}";
inline constexpr std::string_view kReadCachedIconFailed = "读取缓存图标失败: {}";
inline constexpr std::string_view kHttpClientBuildFailed = "构建 HTTP 客户端失败: {}";
inline constexpr std::string_view kAssetDownloadFailed = "下载系统资产失败: {}";
inline constexpr std::string_view kAssetDownloadStatus = "下载系统资产失败: HTTP {}";
inline constexpr std::string_view kAssetResponseReadFailed = "读取系统资产响应失败: {}";
inline constexpr std::string_view kAssetDigestMismatch = "下载的系统资产哈希不符：期望 {}，实际 {}";
inline constexpr std::string_view kCreateCacheDirFailed = "创建缓存目录失败: {}";
inline constexpr std::string_view kWriteCacheFileFailed = "写入缓存文件失败: {}";
inline constexpr std::string_view kCommitCacheFileFailed = "提交缓存文件失败: {}";

}  // namespace velmor::library::msg
