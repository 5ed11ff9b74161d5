// Removing or replacing never deletes first: the old entry is moved aside under a hidden, unique
// name beside its home or in a backup folder, the rest of the work is done, and then the staged
// entry is either deleted (success) or moved back (failure). Moving back never replaces what
// has appeared at the home in the meantime; the staged entry then keeps its hidden name.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::fs {

// Name prefixes of staged entries; the staged name is prefix, UUID, "-" and the entry's name.
inline constexpr std::string_view kLibraryRemovePrefix = ".velmor-library-remove-";
inline constexpr std::string_view kUninstallPrefix = ".velmor-uninstall-";
inline constexpr std::string_view kSwitchPrefix = ".velmor-switch-";
inline constexpr std::string_view kLinkReplacedPrefix = ".velmor-link-replaced-";
inline constexpr std::string_view kLinkRepairPrefix = ".velmor-link-repair-";
inline constexpr std::string_view kReplacePrefix = ".velmor-replace-";

// One staged entry: where it came from and where it waits.
struct StagedEntry {
  std::filesystem::path home;
  std::filesystem::path staged;
};

// Moves `path` (the entry itself: a link stays a link, a folder moves with its content) into
// `backup_dir` as "{prefix}{uuid}-{name}". Absent when nothing is at `path` (no folder is then
// created). Failures, with `path` unchanged: "无法读取待删除对象 {}: {}", "目标缺少目录名: {}",
// "无法创建备份目录 {}: {}", "无法暂存待删除对象 {}: {}" (the backup folder stays created).
Result<std::optional<std::filesystem::path>> stage_for_delete(
    const std::filesystem::path& path, const std::filesystem::path& backup_dir,
    std::string_view prefix, platform::FileOps& ops = platform::system_file_ops());

// stage_for_delete with the parent folder of `path` as backup folder; "目标缺少父目录: {}" when
// the path has no parent.
Result<std::optional<std::filesystem::path>> stage_for_delete_in_parent(
    const std::filesystem::path& path, std::string_view prefix,
    platform::FileOps& ops = platform::system_file_ops());

// Moves one staged entry back home without replacing anything there. Fails with the errno
// (EEXIST when the home is occupied, ENOENT when the staged entry is gone).
platform::OsResult<void> restore_staged_entry(const StagedEntry& entry,
                                              platform::FileOps& ops = platform::system_file_ops());

// Moves the entries back, last staged first. A staged entry that is gone, and every failed move,
// are skipped (a failure is logged and leaves the hidden name); the walk always completes.
void restore_staged_paths(std::span<const StagedEntry> entries,
                          platform::FileOps& ops = platform::system_file_ops());

// Deletes one staged entry or snapshot for good: a link is unlinked, a real folder removed with
// everything below it (links inside unlinked, not followed), anything else unlinked. Failures:
// "无法读取临时快照 {}: {}" (a missing path included), "无法清理临时快照 {}: {}".
Result<void> remove_snapshot(const std::filesystem::path& path,
                             platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::fs
