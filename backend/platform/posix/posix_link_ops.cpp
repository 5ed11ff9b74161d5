// symlink(2), and the junction attempt that cannot succeed on this system.
#include "platform/posix/posix_link_ops.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace velmor::platform {

namespace stdfs = std::filesystem;

// Creates directory symlinks with symlink(2), which stores the target text without checking that
// it exists, and hands out one shared instance of the class.
OsResult<void> PosixLinkOps::create_dir_symlink(const stdfs::path& target,
                                                const stdfs::path& link) {
  const auto has_nul = [](const stdfs::path& p) {
    return p.native().find('\0') != std::string::npos;
  };
  // c_str() ends at the first NUL, so "a\0b" would reach symlink as "a".
  if (has_nul(target) || has_nul(link)) return std::unexpected(EINVAL);
  if (::symlink(target.c_str(), link.c_str()) != 0) return std::unexpected(errno);
  return {};
}

OsResult<void> PosixLinkOps::create_junction(const stdfs::path&, const stdfs::path&) {
  return std::unexpected(ENOTSUP);
}

LinkOps& system_link_ops() {
  static PosixLinkOps ops;
  return ops;
}

}  // namespace velmor::platform
