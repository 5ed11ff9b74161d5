// Per-user folders after the XDG base directory rules.
#pragma once

#include <string>

#include "platform/path_resolver.h"

namespace velmor::platform {

// app data: $XDG_DATA_HOME/<identifier> (default ~/.local/share/<identifier>);
// cache: $XDG_CACHE_HOME/<identifier> (default ~/.cache/<identifier>); home: $HOME, else the
// password database entry of the current user.
class XdgPathResolver : public PathResolver {
 public:
  explicit XdgPathResolver(std::string identifier) : identifier_(std::move(identifier)) {}
  Result<std::filesystem::path> app_data_dir() const override;
  Result<std::filesystem::path> app_cache_dir() const override;
  std::optional<std::filesystem::path> home_dir() const override;

 private:
  Result<std::filesystem::path> base_dir(const char* variable, const char* fallback) const;
  std::string identifier_;
};

}  // namespace velmor::platform
