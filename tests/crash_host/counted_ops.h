// The file and link calls of velmor-headless-crashpoints: the real ones, with every call that
// changes something counted as a crash-point step first. Calls that only look are not steps: a
// kill before one of them leaves the same disk as a kill before the next change.
#pragma once

#include "platform/file_ops.h"
#include "platform/link_ops.h"

namespace velmor::crash_points {

class CountedFileOps final : public platform::FileOps {
 public:
  explicit CountedFileOps(platform::FileOps& real) : real_(real) {}

  platform::OsResult<platform::EntryStat> lstat(const std::filesystem::path& path) override {
    return real_.lstat(path);
  }
  platform::OsResult<platform::EntryStat> stat(const std::filesystem::path& path) override {
    return real_.stat(path);
  }
  platform::OsResult<std::filesystem::path> canonical(const std::filesystem::path& path) override {
    return real_.canonical(path);
  }
  platform::OsResult<std::filesystem::path> read_link(const std::filesystem::path& path) override {
    return real_.read_link(path);
  }
  std::expected<std::vector<std::string>, platform::ListFailure> list_dir(
      const std::filesystem::path& path) override {
    return real_.list_dir(path);
  }
  platform::OsResult<void> make_dir(const std::filesystem::path& path) override;
  platform::OsResult<void> rename(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override;
  platform::OsResult<void> rename_noreplace(const std::filesystem::path& from,
                                            const std::filesystem::path& to) override;
  platform::OsResult<void> sync_file_system(const std::filesystem::path& path) override;
  platform::OsResult<void> unlink(const std::filesystem::path& path) override;
  platform::OsResult<void> remove_dir(const std::filesystem::path& path) override;
  // One step per entry removed, deepest first, so that a kill can stop a removal halfway as a
  // real crash could.
  platform::OsResult<void> remove_tree(const std::filesystem::path& path) override;
  platform::OsResult<void> write_file(const std::filesystem::path& path,
                                      std::span<const uint8_t> bytes, mode_t permissions) override;
  platform::OsResult<void> copy_file(const std::filesystem::path& from,
                                     const std::filesystem::path& to) override;
  platform::OsResult<void> hard_link(const std::filesystem::path& from,
                                     const std::filesystem::path& to) override;

 private:
  platform::FileOps& real_;
};

class CountedLinkOps final : public platform::LinkOps {
 public:
  explicit CountedLinkOps(platform::LinkOps& real) : real_(real) {}

  platform::OsResult<void> create_dir_symlink(const std::filesystem::path& target,
                                              const std::filesystem::path& link) override;
  platform::OsResult<void> create_junction(const std::filesystem::path& target,
                                           const std::filesystem::path& link) override;

 private:
  platform::LinkOps& real_;
};

}  // namespace velmor::crash_points
