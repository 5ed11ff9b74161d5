// A path resolver with fixed folders, for in-process tests.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/path_resolver.h"

namespace velmor::testing {

// Answers the data and cache folder queries from the two paths given at construction and reports
// no home folder, so code handed this resolver works in the test's own folders, whatever the
// environment says.
class FixedPaths final : public platform::PathResolver {
 public:
  FixedPaths(std::filesystem::path data, std::filesystem::path cache)
      : data_(std::move(data)), cache_(std::move(cache)) {}
  Result<std::filesystem::path> app_data_dir() const override { return data_; }
  Result<std::filesystem::path> app_cache_dir() const override { return cache_; }
  std::optional<std::filesystem::path> home_dir() const override { return std::nullopt; }

 private:
  std::filesystem::path data_;
  std::filesystem::path cache_;
};

}  // namespace velmor::testing
