// Moving a folder, by one rename where possible and by a copy when the destination lies on
// another file system.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::fs {

// Creates the destination's parent ("无法创建目录 {}: {}") and renames `source` to
// `destination`. Only when the rename fails because the two lie on different file systems is the
// folder copied instead: into a hidden ".velmor-copy-<uuid>" sibling of the destination, which is
// then renamed into place without replacing anything, and the source removed afterwards. Any
// other rename failure is returned as its bare OS text, with nothing changed. A failed copy or
// final rename gives its text, removes the partial copy and leaves the source whole. A failed
// removal of the source gives "复制完成但源目录删除失败 {}: {}" with the complete destination in
// place.
Result<void> move_dir_by_copy(const std::filesystem::path& source,
                              const std::filesystem::path& destination,
                              platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::fs
