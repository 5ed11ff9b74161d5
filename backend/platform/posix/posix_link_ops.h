// The real link creation behind LinkOps.
#pragma once

#include "platform/link_ops.h"

namespace velmor::platform {

class PosixLinkOps : public LinkOps {
 public:
  OsResult<void> create_dir_symlink(const std::filesystem::path& target,
                                    const std::filesystem::path& link) override;
  // There are no junctions here: fails with ENOTSUP and creates nothing.
  OsResult<void> create_junction(const std::filesystem::path& target,
                                 const std::filesystem::path& link) override;
};

}  // namespace velmor::platform
