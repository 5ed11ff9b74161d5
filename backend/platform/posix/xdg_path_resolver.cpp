// XDG folder resolution. Relative XDG values are ignored, as the base directory rules require.
#include "platform/posix/xdg_path_resolver.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace velmor::platform {
namespace {

// Works out the user's home, data and cache folders from environment variables, with the password
// database as a fallback for the home. An unset, empty or relative value counts as absent. Paths
// are only put together, not created or checked for existence.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> XdgPathResolver::home_dir() const {
  if (auto home = absolute_env("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives return value 0 with a null result, so both are tested. The
  // strings point into buffer, hence the copy into a path.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

Result<std::filesystem::path> XdgPathResolver::base_dir(const char* variable,
                                                        const char* fallback) const {
  // With XDG_CACHE_HOME=tmp and HOME=/home/u, the relative value is skipped and the result is
  // /home/u/.cache/<identifier>.
  if (auto base = absolute_env(variable)) return *base / identifier_;
  if (auto home = home_dir()) return *home / fallback / identifier_;
  return fail(std::string("unknown path"));
}

Result<std::filesystem::path> XdgPathResolver::app_data_dir() const {
  return base_dir("XDG_DATA_HOME", ".local/share");
}

Result<std::filesystem::path> XdgPathResolver::app_cache_dir() const {
  return base_dir("XDG_CACHE_HOME", ".cache");
}

}  // namespace velmor::platform
