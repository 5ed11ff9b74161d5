// Proof that downloaded skill files are exactly what their manifest describes, before any of them
// is written: counts, limits, unique and safe paths, sizes, digests, the total and the content
// hash. Only computes; touches no file and no shared state.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"
#include "records/downloaded_file.h"
#include "records/manifest.h"

namespace velmor::skill {

inline constexpr size_t kMaxDownloadFiles = 2000;
inline constexpr uint64_t kMaxDownloadTotalSize = 104'857'600;  // 100 MiB, the manifest's total
inline constexpr uint64_t kMaxDownloadFileSize = 52'428'800;    // 50 MiB, each entry's size

// Checks, in this order, failing with the first text that applies: "下载文件数量与 Manifest
// 不一致", "下载技能超过文件数量或总容量限制", "Manifest 或下载内容包含重复路径", then per manifest
// entry in order "Manifest 包含不安全路径: {}", "下载文件超过容量限制: {}", "下载内容缺少文件: {}",
// "文件大小校验失败: {}", "文件校验和失败: {}", and last "Manifest 总大小校验失败" and
// "Manifest 内容哈希校验失败". The manifest's rootPath, mime and executable are not looked at.
Result<void> verify_downloaded_files(const records::SkillManifest& manifest,
                                     std::span<const records::DownloadedSkillFile> files);

}  // namespace velmor::skill
