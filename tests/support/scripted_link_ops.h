// A LinkOps for tests: it makes real symbolic links unless told to fail them, records every
// attempt, and keeps the junction attempt failing as on this system.
#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/link_ops.h"

namespace velmor::testing {

class ScriptedLinkOps : public platform::LinkOps {
 public:
  // errno to fail the symbolic link with; none makes a real one.
  std::optional<int> symlink_error;
  // errno to fail the junction with; none passes the call to the real junction attempt.
  std::optional<int> junction_error;
  std::vector<std::string> attempts;  // "symlink" and "junction", in order

  platform::OsResult<void> create_dir_symlink(const std::filesystem::path& target,
                                              const std::filesystem::path& link) override {
    attempts.emplace_back("symlink");
    if (symlink_error) return std::unexpected(*symlink_error);
    return platform::system_link_ops().create_dir_symlink(target, link);
  }

  platform::OsResult<void> create_junction(const std::filesystem::path& target,
                                           const std::filesystem::path& link) override {
    attempts.emplace_back("junction");
    if (junction_error) return std::unexpected(*junction_error);
    return platform::system_link_ops().create_junction(target, link);
  }
};

}  // namespace velmor::testing
