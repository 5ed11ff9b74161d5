// remove_path_best_effort.
#include "fs/remove_path.h"

#include <cerrno>

#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"

namespace velmor::fs {

void remove_path_best_effort(const std::filesystem::path& path, platform::FileOps& ops) {
  const auto removed = ops.remove_tree(path);
  // ENOENT is the normal case when staging failed before its folder was made, so it stays silent;
  // other failures are only logged.
  if (!removed && removed.error() != ENOENT) {
    logger("velmor_lib::sync")
        ->warn("could not remove {}: {}", path_text(path), io_error_text(removed.error()));
  }
}

}  // namespace velmor::fs
