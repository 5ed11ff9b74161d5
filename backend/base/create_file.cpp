// O_TMPFILE, write, fdatasync, linkat (which never replaces), folder fsync.
#include "base/create_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_bytes.h"
#include "base/unique_fd.h"

namespace velmor {

std::expected<bool, int> create_file_whole(const std::filesystem::path& target,
                                           std::span<const std::span<const std::uint8_t>> pieces,
                                           mode_t mode) {
  const std::filesystem::path folder_path =
      target.parent_path().empty() ? "." : target.parent_path();
  const UniqueFd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return std::unexpected(errno);
  // An unnamed file vanishes with its descriptor: a failure or a kill before the link below
  // leaves nothing in the folder.
  const UniqueFd file(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (!file) return std::unexpected(errno == EISDIR ? EOPNOTSUPP : errno);
  for (const std::span<const std::uint8_t> piece : pieces) {
    if (const int error = write_fully(file.get(), piece); error != 0) {
      return std::unexpected(error);
    }
  }
  if (::fdatasync(file.get()) != 0) return std::unexpected(errno);
  // Naming a descriptor's file needs a privilege with AT_EMPTY_PATH; through /proc it does not.
  const std::string self = "/proc/self/fd/" + std::to_string(file.get());
  if (::linkat(AT_FDCWD, self.c_str(), folder.get(), target.filename().c_str(),
               AT_SYMLINK_FOLLOW) != 0) {
    if (errno == EEXIST) return false;
    return std::unexpected(errno);
  }
  ::fsync(folder.get());
  return true;
}

}  // namespace velmor
