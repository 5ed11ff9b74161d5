// Writing new library content: a skill is written completely into a UUID-named folder in the
// staging folder beside the library root and then moved to its rel path with one rename, so the
// library never shows a half-written skill. Existing library folders get their content replaced
// the same way, with the old content kept in the backup folder until the swap is done.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"
#include "fs/manifest_tree_write.h"
#include "platform/file_ops.h"
#include "records/manifest.h"

namespace velmor::library_store {

// Places a new skill at `rel_path` under the resolved root and returns that path. Never
// replaces anything: "库目录已存在: {}" when the destination exists, and the final rename refuses
// whatever appears there meanwhile ("落库替换失败: {}"). Other failures: "无法创建库目录 {}: {}",
// "无法解析库目录: {}", library_entity_path's texts, "无法创建落位目录 {}: {}",
// "无法创建暂存目录 {}: {}", "落库暂存失败，已清理: {}". After a failure the destination does not
// exist and the staged folder is removed; folders created on the way stay. A root that is a
// mount point cannot take the final rename. `reuse` is passed to copy_manifest_tree.
Result<std::filesystem::path> place_into_library(
    const std::filesystem::path& root, std::string_view rel_path,
    const records::SkillManifest& manifest, const fs::TreeContents& contents,
    platform::FileOps& ops = platform::system_file_ops(), const fs::ReusableFiles* reuse = nullptr);

// Replaces the content of the library folder at `rel_path` (under the root as passed) with
// replace_dir_staged, staging in `.velmor-staging` and backing up in `.velmor-backups`, both
// created first ("无法创建库私有目录 {}: {}").
Result<void> ensure_staging_dirs(const std::filesystem::path& root, std::string_view rel_path,
                                 const records::SkillManifest& manifest,
                                 const fs::TreeContents& contents,
                                 platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library_store
