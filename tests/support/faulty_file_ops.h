// A FileOps that passes every call to the real one, records it, and fails the calls a test
// chooses: the Nth call, or any call a rule picks. With a hook that runs before each call, a
// test can also change the disk at an exact moment (something appearing at a destination).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"

namespace velmor::testing {

struct FileCall {
  std::string op;                // "lstat", "rename_noreplace", ...
  std::filesystem::path path;    // the first path
  std::filesystem::path second;  // the destination of a rename or copy, else empty
};

class FaultyFileOps : public platform::FileOps {
 public:
  explicit FaultyFileOps(platform::FileOps& real = platform::system_file_ops()) : real_(real) {}

  // Fails call number `n` (counting every call from 1) with `error`.
  void fail_at(size_t n, int error);
  // Fails each call for which `rule` answers an errno.
  void fail_when(std::function<std::optional<int>(const FileCall&)> rule);
  // Makes chosen list_dir failures report a failed read of the entries instead of a failed open.
  void fail_listing_reads() { listing_reads_ = true; }
  // Runs before each call is passed on (and before a chosen failure).
  void before_each(std::function<void(const FileCall&)> hook);

  size_t calls() const { return log_.size(); }
  const std::vector<FileCall>& log() const { return log_; }
  // Whether any chosen failure was handed out.
  bool fired() const { return fired_; }
  // How many calls of `op` were made.
  size_t count(std::string_view op) const;

  platform::OsResult<platform::EntryStat> lstat(const std::filesystem::path& path) override;
  platform::OsResult<platform::EntryStat> stat(const std::filesystem::path& path) override;
  platform::OsResult<std::filesystem::path> canonical(const std::filesystem::path& path) override;
  platform::OsResult<std::filesystem::path> read_link(const std::filesystem::path& path) override;
  std::expected<std::vector<std::string>, platform::ListFailure> list_dir(
      const std::filesystem::path& path) override;
  platform::OsResult<void> make_dir(const std::filesystem::path& path) override;
  platform::OsResult<void> rename(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override;
  platform::OsResult<void> rename_noreplace(const std::filesystem::path& from,
                                            const std::filesystem::path& to) override;
  platform::OsResult<void> sync_file_system(const std::filesystem::path& path) override;
  platform::OsResult<void> unlink(const std::filesystem::path& path) override;
  platform::OsResult<void> remove_dir(const std::filesystem::path& path) override;
  platform::OsResult<void> remove_tree(const std::filesystem::path& path) override;
  platform::OsResult<void> write_file(const std::filesystem::path& path,
                                      std::span<const uint8_t> bytes, mode_t permissions) override;
  platform::OsResult<void> copy_file(const std::filesystem::path& from,
                                     const std::filesystem::path& to) override;
  platform::OsResult<void> hard_link(const std::filesystem::path& from,
                                     const std::filesystem::path& to) override;

 private:
  // Records the call, runs the hook and answers the chosen errno, if any.
  std::optional<int> enter(std::string op, const std::filesystem::path& path,
                           const std::filesystem::path& second = {});

  platform::FileOps& real_;
  std::vector<FileCall> log_;
  size_t fail_at_ = 0;
  int fail_error_ = 0;
  std::function<std::optional<int>(const FileCall&)> rule_;
  std::function<void(const FileCall&)> hook_;
  bool fired_ = false;
  bool listing_reads_ = false;
};

// Runs `scenario` once with fault-free ops to count its calls, then once more for each call N
// with call N failing with `error`. The scenario builds its own fresh fixture each time, runs
// the operation with the ops it is given, and checks the outcome; the Nth call is named in the
// failure trace.
void sweep_faults(const std::function<void(FaultyFileOps&)>& scenario, int error = EIO);

}  // namespace velmor::testing
