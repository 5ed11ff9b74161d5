// Path resolution and readlink(2) with errno results.
#include "base/resolve_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace velmor {
namespace {

bool has_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

std::expected<std::filesystem::path, int> resolve_with_realpath(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::unexpected(errno);
  return std::filesystem::path(resolved.get());
}

// The path the kernel keeps for the open `fd`, or nothing when /proc cannot tell it as a plain
// absolute path (not mounted, a removed entry, a place outside this process's root).
std::optional<std::string> path_of_descriptor(int fd) {
  auto location = read_link_target("/proc/self/fd/" + std::to_string(fd));
  if (!location) return std::nullopt;
  std::string text = location->native();
  if (!text.starts_with('/') || text.ends_with(" (deleted)")) return std::nullopt;
  return text;
}

}  // namespace

// One open of the path (every link followed by the kernel) and one readlink of its descriptor,
// instead of realpath(3)'s readlink of every component; realpath answers wherever /proc cannot.
std::expected<std::filesystem::path, int> resolve_path(const std::filesystem::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  if (path.empty()) return std::unexpected(ENOENT);
  UniqueFd fd(open(path.c_str(), O_PATH | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(errno);
  if (auto resolved = path_of_descriptor(fd.get())) return std::filesystem::path(std::move(*resolved));
  return resolve_with_realpath(path);
}

std::expected<std::filesystem::path, int> read_link_target(const std::filesystem::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  std::string buffer(256, '\0');
  while (true) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(errno);
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return std::filesystem::path(std::move(buffer));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace velmor
