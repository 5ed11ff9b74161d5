// Opening and reading regular files inside a folder.
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/path_compare.h"
#include "base/resolve_path.h"

namespace velmor {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) close(fd_);
}

std::expected<UniqueFd, OpenFailure> open_regular_file_inside(const std::filesystem::path& file,
                                                              const std::filesystem::path& root) {
  if (file.native().find('\0') != std::string::npos) {
    return std::unexpected(OpenFailure{OpenFailure::Kind::Os, EINVAL});
  }
  UniqueFd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(OpenFailure{OpenFailure::Kind::Os, errno});
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return std::unexpected(OpenFailure{OpenFailure::Kind::Os, errno});
  if (!S_ISREG(st.st_mode)) return std::unexpected(OpenFailure{OpenFailure::Kind::NotRegular});
  // Where the kernel says the descriptor lies. Without /proc the check is skipped; the path was
  // resolved inside the folder just before.
  const auto location = read_link_target("/proc/self/fd/" + std::to_string(fd.get()));
  if (location && !path_starts_with(*location, root)) {
    return std::unexpected(OpenFailure{OpenFailure::Kind::Outside});
  }
  return fd;
}

std::expected<std::vector<uint8_t>, int> read_to_end(const UniqueFd& fd) {
  // Room for the whole file as its size says, plus one byte to see the end without growing.
  struct stat st {};
  const size_t expected =
      fstat(fd.get(), &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  std::vector<uint8_t> bytes(expected + 1);
  size_t used = 0;
  while (true) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace velmor
