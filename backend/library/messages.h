// The texts with which the library's own work (staging, ingest, adoption, spaces and the rest)
// fails. They reach the page byte for byte, so none may be reworded; the second "{}" of a
// two-part text is the operating system's description of the cause.
#pragma once

#include <string_view>

namespace velmor::library::msg {

// The library listing's health refresh (a log record, not an error).
inline constexpr std::string_view kProjectCopyDeletedLog = "项目副本已被外部删除，清理部署记录: {}";

// The staging folder.
inline constexpr std::string_view kScanStagingFailed = "无法扫描暂存目录 {}: {}";
inline constexpr std::string_view kStagingEntryUnreadable = "无法读取暂存目录 {}: {}";
inline constexpr std::string_view kStagingEntryRemoveFailed = "无法清理暂存目录 {}: {}";

// Tag validation.
inline constexpr std::string_view kTagDuplicate = "标签重复: {}";
inline constexpr std::string_view kTagUnknown = "未知标签: {}";
inline constexpr std::string_view kTooManyPrimaryTags = "一级标签最多选择 {} 个";
inline constexpr std::string_view kTooManySecondaryTags = "二级标签最多选择 {} 个";
inline constexpr std::string_view kSecondaryWithoutPrimary = "选择二级标签前必须先选择其一级分类";
inline constexpr std::string_view kSecondaryUnderOtherPrimary = "标签 {} 不属于所选一级分类";

// Display metadata checks.
inline constexpr std::string_view kDisplayNameTooLong = "显示名称最长 {} 个字符";
inline constexpr std::string_view kDisplayDescriptionTooLong = "技能简介最长 {} 个字符";
inline constexpr std::string_view kBadSemverVersion = "版本号格式错误，请使用 semver 格式（如 1.0.0）：{}";

// Taking skill folders into the library.
inline constexpr std::string_view kIngestNoPaths = "请选择至少一个要入库的技能目录";
inline constexpr std::string_view kIngestTooManyPaths = "单次最多入库 {} 个路径";
inline constexpr std::string_view kLibraryDirUnavailable = "库目录不可用 {}: {}";
inline constexpr std::string_view kIngestPlaceUnreadable = "无法读取技能目录 {}: {}";
inline constexpr std::string_view kIngestPlaceNotDir = "入库目标必须是普通技能目录: {}";
inline constexpr std::string_view kIngestPlaceInLibrary = "路径已在本地库内，无需入库: {}";
inline constexpr std::string_view kIngestPlaceNotScanned =
    "路径不在已检测 Agent 的技能目录或最近扫描结果内: {}";
inline constexpr std::string_view kIngestProjectRootMissing =
    "项目技能缺少所属项目根信息，请重新扫描后重试: {}";
inline constexpr std::string_view kIngestProjectRootUnresolved = "无法解析项目根 {}: {}";
inline constexpr std::string_view kIngestProjectRootMismatch = "项目根与技能路径不一致: {}";
inline constexpr std::string_view kIngestAlreadyDeployed = "路径已入库，请勿重复操作: {}";
inline constexpr std::string_view kIngestMissingSkillMd = "技能目录缺少 SKILL.md: {}";
inline constexpr std::string_view kIngestSameToolTwice =
    "同一工具中的两个技能目录内容相同，一次只能入库其中一个: {} 与 {}";
inline constexpr std::string_view kIngestNameNotCopyable =
    "文件名不是有效的 UTF-8 或含换行，入库后将无法复制，请先重命名: {}";
inline constexpr std::string_view kIngestSkillDirWithoutParent = "技能目录缺少父目录";
inline constexpr std::string_view kIngestPlaceFailed = "无法将技能目录 {} 放入本地库 {}: {}";
inline constexpr std::string_view kIngestRowWriteFailed = "库记录写入失败，已恢复原目录: {}";
inline constexpr std::string_view kIngestRegisterFailed = "部署登记失败，已恢复原目录: {}";
inline constexpr std::string_view kIngestCommitFailed = "入库事务提交失败: {}";
inline constexpr std::string_view kIngestOwnerWriteFailed = "入库已完成，但无法补写操作归属: {}";
// Copying a skill folder into agent tools: refusals of the source, then per-instance failures,
// joined by the separator when no copy succeeded.
inline constexpr std::string_view kCopySourceUnresolvable = "无法读取技能目录 {}: {}";
inline constexpr std::string_view kCopySourceUnreadable = "无法读取技能目录: {}";
inline constexpr std::string_view kCopySourceNotSkill = "复制源必须是含 SKILL.md 的普通技能目录";
inline constexpr std::string_view kAgentNotDetected = "智能体未检测到: {}";
inline constexpr std::string_view kAgentWithoutSkillDir = "智能体缺少技能目录: {}";
inline constexpr std::string_view kAgentSkillDirUnresolvable = "无法解析技能目录 {}: {}";
inline constexpr std::string_view kSkillDirNameInvalid = "技能目录名无效";
inline constexpr std::string_view kCopyIntoAgentFailed = "无法将技能目录 {} 复制到 {}: {}";
inline constexpr std::string_view kCopyTargetTaken = "目标已存在同名技能: {}";
inline constexpr std::string_view kCopyErrorSeparator = "；";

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

// Records made from folders.
inline constexpr std::string_view kEntityMissingSkillMd = "库内技能实体缺少 SKILL.md: {}";
inline constexpr std::string_view kLibraryRootUnavailable = "库目录不可用: {}";

// Adoption of links to skill folders outside the library.
inline constexpr std::string_view kLinkUnreadable = "无法读取链接 {}: {}";
inline constexpr std::string_view kNotADirectoryLink = "入库目标不是目录链接: {}";
inline constexpr std::string_view kForeignTargetUnreadable = "外部链接指向的目标不可读: {}";
inline constexpr std::string_view kLinkAlreadyInLibrary = "链接已指向本地库，无需入库";
inline constexpr std::string_view kForeignMissingSkillMd = "外部技能实体缺少 SKILL.md: {}";
inline constexpr std::string_view kLinkWithoutParent = "链接缺少父目录";
inline constexpr std::string_view kLinkNameInvalid = "链接目录名无效";
inline constexpr std::string_view kAdoptWriteFailed = "入库登记失败，已恢复原链接: {}";
inline constexpr std::string_view kAdoptCommitFailed = "入库事务提交失败，已恢复原链接: {}";

// Adoption of links into the library.
inline constexpr std::string_view kNotALibraryLink = "登记目标不是目录链接: {}";
inline constexpr std::string_view kLibraryTargetUnreadable = "库内链接指向的目标不可读: {}";
inline constexpr std::string_view kTargetOutsideLibrary = "链接目标不在本地库内，不能原地登记: {}";
inline constexpr std::string_view kTargetIsLibraryRoot = "链接目标不能是库根目录";
inline constexpr std::string_view kLibraryTargetNotDir = "库内链接目标不是目录: {}";
inline constexpr std::string_view kRelPathNotComputable = "无法计算实体相对库根路径";
inline constexpr std::string_view kLibraryTargetNameInvalid = "库内链接目标目录名无效";
inline constexpr std::string_view kLibraryLinkWriteFailed = "库内链接登记失败: {}";
inline constexpr std::string_view kLibraryLinkCommitFailed = "库内链接登记事务提交失败: {}";

// Registration of skill folders in the library root and in space folders.
inline constexpr std::string_view kSharedRootUnreadable = "无法读取共享库根目录: {}";
inline constexpr std::string_view kSharedRootLinkSkipped = "共享库根内的链接不登记为库技能";
inline constexpr std::string_view kSpaceDirUnreadable = "无法读取空间目录 {}: {}";

// Scan issue codes the library adds to a scan's result.
inline constexpr std::string_view kIssueSharedRootLinkSkipped = "shared_root_link_skipped";
inline constexpr std::string_view kIssueForeignLinkAdoptFailed = "foreign_link_adopt_failed";
inline constexpr std::string_view kIssueLibraryLinkAdoptFailed = "library_link_adopt_failed";

// Forking and relocating library skills into space folders.
inline constexpr std::string_view kRelocateEntityMissing = "待迁移的库实体不存在";
inline constexpr std::string_view kForkEntityMissing = "待分家的库实体不存在";
inline constexpr std::string_view kSpaceSourceFolderMissing =
    "源实体不存在（可能已被外部删除，交由级联清理处理）";
inline constexpr std::string_view kSpaceTargetOccupied = "目标空间已有同名实体: {}";
inline constexpr std::string_view kRelocateMoveFailed = "迁移 {} 失败: {}";
inline constexpr std::string_view kRelocateRowFailed = "迁移 {} 改写落位失败，已恢复原目录: {}";
inline constexpr std::string_view kForkNoFallbackSpace = "源实体没有可退回的归属空间，无法分家";
inline constexpr std::string_view kForkSourceLost = "分家后源实体丢失";
inline constexpr std::string_view kForkCopyFailed = "分家复制 {} 失败: {}";
inline constexpr std::string_view kForkRowFailed = "分家建记录失败，已清理目标目录: {}";

// Migrating flat library skills into space folders.
inline constexpr std::string_view kMigrationRelocateFailed = "{}：{}";
inline constexpr std::string_view kMigrationKeptFlat =
    "{}：归属跨多个空间（共 {} 条指针），保持平铺待手动收敛";
inline constexpr std::string_view kMigrationSummary =
    "moved={} relinked={} kept_flat={} degraded={}";

// Publishing a snapshot of a library skill into a space folder.
inline constexpr std::string_view kSnapshotWorkspaceEmpty = "目标空间标识不能为空";
inline constexpr std::string_view kSnapshotSourceMissing = "来源库实体不存在";
inline constexpr std::string_view kSnapshotSourceUnreadable = "读取来源实体失败 {}: {}";
inline constexpr std::string_view kSnapshotRowFailed = "快照发布落库失败，已清理副本: {}";

}  // namespace velmor::library::msg
