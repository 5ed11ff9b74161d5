// Refusing copies and links between overlapping folders: writing a folder into itself recurses
// without end, and replacing a folder that holds the source deletes the source.
#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::fs {

// The canonical parent of `path` joined with its last component, which need not exist; absent
// when the path has no parent, the parent cannot be resolved, or the path ends in "..".
std::optional<std::filesystem::path> canonicalize_lenient(
    const std::filesystem::path& path, platform::FileOps& ops = platform::system_file_ops());

// Succeeds when `source` and `target` do not overlap. Refusals, naming the paths as passed:
// "源与目标为同一路径 {}，拒绝操作" (equal as written), "源 {} 不存在或不可访问: {}",
// "目标 {} 位于源 {} 内部，拒绝操作以避免无限递归" (the target equals or lies below the source
// once resolved), "源 {} 位于目标 {} 内部，拒绝操作以避免误删源". A target that is a link is
// not followed. A target below folders that do not exist yet is placed by its deepest existing
// ancestor, so creating those folders inside the source is refused too. Changes nothing.
Result<void> guard_source_target(const std::filesystem::path& source,
                                 const std::filesystem::path& target,
                                 platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::fs
