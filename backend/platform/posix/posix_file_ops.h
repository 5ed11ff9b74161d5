// The real file-system calls behind FileOps.
#pragma once

#include "platform/file_ops.h"

namespace velmor::platform {

class PosixFileOps : public FileOps {
 public:
  OsResult<EntryStat> lstat(const std::filesystem::path& path) override;
  OsResult<EntryStat> stat(const std::filesystem::path& path) override;
  OsResult<std::filesystem::path> canonical(const std::filesystem::path& path) override;
  OsResult<std::filesystem::path> read_link(const std::filesystem::path& path) override;
  std::expected<std::vector<std::string>, ListFailure> list_dir(
      const std::filesystem::path& path) override;
  OsResult<void> make_dir(const std::filesystem::path& path) override;
  OsResult<void> rename(const std::filesystem::path& from,
                        const std::filesystem::path& to) override;
  OsResult<void> rename_noreplace(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override;
  OsResult<void> unlink(const std::filesystem::path& path) override;
  OsResult<void> remove_dir(const std::filesystem::path& path) override;
  OsResult<void> remove_tree(const std::filesystem::path& path) override;
  OsResult<void> write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                            mode_t permissions) override;
  OsResult<void> copy_file(const std::filesystem::path& from,
                           const std::filesystem::path& to) override;
  OsResult<void> hard_link(const std::filesystem::path& from,
                           const std::filesystem::path& to) override;
  OsResult<void> sync_file_system(const std::filesystem::path& path) override;
};

// The no-replace rename for file systems and kernels without renameat2's RENAME_NOREPLACE: an
// lstat of `to` (anything there, EEXIST) and then rename(2). Not atomic, but it never replaces
// what was there at the check.
OsResult<void> rename_noreplace_by_check(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

}  // namespace velmor::platform
