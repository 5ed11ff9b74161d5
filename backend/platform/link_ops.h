// Creating directory links at deployment targets. There are two kinds to try: a symbolic link
// and a junction. This system has no junctions, so that attempt fails at once with its own
// reason and the caller goes on to its fallback.
#pragma once

#include <filesystem>

#include "platform/file_ops.h"

namespace velmor::platform {

class LinkOps {
 public:
  virtual ~LinkOps() = default;
  // A symbolic link at `link` whose stored target is `target` exactly as passed.
  virtual OsResult<void> create_dir_symlink(const std::filesystem::path& target,
                                            const std::filesystem::path& link) = 0;
  // A junction at `link` leading to `target`.
  virtual OsResult<void> create_junction(const std::filesystem::path& target,
                                         const std::filesystem::path& link) = 0;
};

// symlink(2) and a junction attempt that always fails with ENOTSUP, creating nothing.
LinkOps& system_link_ops();

}  // namespace velmor::platform
