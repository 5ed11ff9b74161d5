// Temporary sibling, fsync, rename, folder fsync.
#include "base/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/fd_write.h"
#include "base/uuid.h"

namespace velmor {

std::expected<void, int> replace_file(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes, mode_t mode) {
  const std::filesystem::path temp =
      target.parent_path() / ("." + target.filename().string() + ".tmp-" + uuid_text());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(errno);
  int error = write_fully(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return std::unexpected(error);
  }
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace velmor
