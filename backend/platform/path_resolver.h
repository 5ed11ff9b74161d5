// Where the program keeps its per-user files.
#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"

namespace velmor::platform {

class PathResolver {
 public:
  virtual ~PathResolver() = default;
  // The per-user application data folder (it may not exist yet).
  virtual Result<std::filesystem::path> app_data_dir() const = 0;
  // The per-user cache folder (it may not exist yet).
  virtual Result<std::filesystem::path> app_cache_dir() const = 0;
  // The user's profile (home) folder, when it can be determined.
  virtual std::optional<std::filesystem::path> home_dir() const = 0;
};

}  // namespace velmor::platform
