// The checks that forking and relocating a library skill into a space folder share: the library
// root made canonical, the skill's own folder, and a target place that nothing occupies. Read
// only; no state.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::library {

// The canonical form of `root`, or "库目录不可用 {}: {}" (root, cause).
Result<std::filesystem::path> canonical_space_root(const std::filesystem::path& root,
                                                   platform::FileOps& ops);

// Succeeds when `folder` is a directory, following links; otherwise
// "源实体不存在（可能已被外部删除，交由级联清理处理）".
Result<void> require_entity_folder(const std::filesystem::path& folder, platform::FileOps& ops);

// Succeeds when nothing, not even a dangling link, is at `target`. Occupied: "目标空间已有同名实体:
// {}" (the target) with ErrorKind::AlreadyExists. A target that cannot be examined: the bare
// system text with ErrorKind::Other, for the caller to wrap in its own failure text.
Result<void> require_free_target(const std::filesystem::path& target, platform::FileOps& ops);

}  // namespace velmor::library
