// Replacing a folder's content without a moment in which it is half written: the new content is
// written completely into a hidden staged copy, the old folder is renamed to a hidden backup, the
// staged copy is renamed into place, and only then is the backup deleted. Any failure puts the
// old folder back.
#pragma once

#include <filesystem>
#include <span>

#include "base/result.h"
#include "fs/manifest_tree_write.h"
#include "platform/file_ops.h"
#include "records/manifest.h"

namespace velmor::fs {

// Writes the files into `staging_dir`/.velmor-copy-<uuid> (the folder is created when missing),
// moves whatever is at `target` to `backup_dir`/.velmor-copy-backup-<uuid> (the backup folder
// must exist), renames the staged copy to `target` and removes the backup. Only renames move
// things, so both folders must lie on the target's file system. Failures, each leaving the
// target as it was and the staged copy removed: "覆盖暂存失败，已清理临时目录: {}" (writing),
// "无法创建覆盖前快照: {}" (moving the old folder aside), "覆盖替换失败，已恢复原目录: {}"
// (moving the new one in). Nothing that appeared at the target in the meantime is replaced; the
// old folder then waits under its backup name. The backup is removed only after the target's file
// system is synced; a failed removal of it after success is ignored. `reuse` is passed to
// copy_manifest_tree for the staged copy. `uuid`, when given, is the one in both hidden names, so
// that a caller can record where the old folder will wait.
Result<void> replace_dir_staged(const std::filesystem::path& target,
                                const std::filesystem::path& staging_dir,
                                const std::filesystem::path& backup_dir,
                                std::span<const records::ManifestFile> files,
                                const TreeContents& contents,
                                platform::FileOps& ops = platform::system_file_ops(),
                                const ReusableFiles* reuse = nullptr, std::string_view uuid = {});

// replace_dir_staged with the target's parent folder as staging and backup folder; fails with
// "目标缺少父目录" when the target has none.
Result<void> replace_target_dir(const std::filesystem::path& target,
                                const records::SkillManifest& manifest,
                                const TreeContents& contents,
                                platform::FileOps& ops = platform::system_file_ops(),
                                const ReusableFiles* reuse = nullptr);

}  // namespace velmor::fs
