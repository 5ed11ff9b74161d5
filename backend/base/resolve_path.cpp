// realpath(3) and readlink(2) with errno results.
#include "base/resolve_path.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace velmor {
namespace {

bool has_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

}  // namespace

std::expected<std::filesystem::path, int> resolve_path(const std::filesystem::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::unexpected(errno);
  return std::filesystem::path(resolved.get());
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
