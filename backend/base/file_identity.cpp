// file_identity.
#include "base/file_identity.h"

#include <sys/stat.h>

namespace velmor {

// Uses stat rather than lstat, so a dangling link has no identity, like a missing path.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace velmor
