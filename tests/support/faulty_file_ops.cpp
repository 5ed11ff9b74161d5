// FaultyFileOps and sweep_faults.
#include "support/faulty_file_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace velmor::testing {

namespace stdfs = std::filesystem;
using platform::OsResult;

// Stands between the code under test and the real file operations, so that a chosen call fails
// with a chosen error and never reaches the disk. Every operation first goes through enter, which
// logs it, runs the hook and decides on a fault; without one the call passes on to real_.
// sweep_faults learns from a faultless run how many calls a scenario makes, then repeats it with a
// fault at each of them in turn. Calls are numbered from 1, and 0 means no fault by number.
void FaultyFileOps::fail_at(size_t n, int error) {
  fail_at_ = n;
  fail_error_ = error;
}

// The rule sees each call that fail_at has not already failed, and answers with an error or with
// nullopt to let it through.
void FaultyFileOps::fail_when(std::function<std::optional<int>(const FileCall&)> rule) {
  rule_ = std::move(rule);
}

// The hook runs after the call is logged but before a fault is chosen, so it can change the tree,
// or even set a fault, for that very call.
void FaultyFileOps::before_each(std::function<void(const FileCall&)> hook) {
  hook_ = std::move(hook);
}

// Calls that were made to fail count too, because they are logged before the fault is decided.
size_t FaultyFileOps::count(std::string_view op) const {
  return static_cast<size_t>(
      std::count_if(log_.begin(), log_.end(), [&](const FileCall& c) { return c.op == op; }));
}

std::optional<int> FaultyFileOps::enter(std::string op, const stdfs::path& path,
                                        const stdfs::path& second) {
  log_.push_back(FileCall{std::move(op), path, second});
  const FileCall& call = log_.back();
  if (hook_) hook_(call);
  std::optional<int> error;
  // The log already holds this call, so its size is the call's number: with fail_at(3), sizes 1
  // and 2 pass and the third call fails.
  if (fail_at_ != 0 && log_.size() == fail_at_) error = fail_error_;
  if (!error && rule_) error = rule_(call);
  if (error) fired_ = true;
  return error;
}

OsResult<platform::EntryStat> FaultyFileOps::lstat(const stdfs::path& path) {
  if (auto e = enter("lstat", path)) return std::unexpected(*e);
  return real_.lstat(path);
}

OsResult<platform::EntryStat> FaultyFileOps::stat(const stdfs::path& path) {
  if (auto e = enter("stat", path)) return std::unexpected(*e);
  return real_.stat(path);
}

OsResult<stdfs::path> FaultyFileOps::canonical(const stdfs::path& path) {
  if (auto e = enter("canonical", path)) return std::unexpected(*e);
  return real_.canonical(path);
}

OsResult<stdfs::path> FaultyFileOps::read_link(const stdfs::path& path) {
  if (auto e = enter("read_link", path)) return std::unexpected(*e);
  return real_.read_link(path);
}

std::expected<std::vector<std::string>, platform::ListFailure> FaultyFileOps::list_dir(
    const stdfs::path& path) {
  if (auto e = enter("list_dir", path)) {
    // The flag is the inverse of listing_reads_, so a test can produce either form of listing
    // failure with the same error.
    return std::unexpected(platform::ListFailure{*e, !listing_reads_});
  }
  return real_.list_dir(path);
}

OsResult<void> FaultyFileOps::make_dir(const stdfs::path& path) {
  if (auto e = enter("make_dir", path)) return std::unexpected(*e);
  return real_.make_dir(path);
}

OsResult<void> FaultyFileOps::rename(const stdfs::path& from, const stdfs::path& to) {
  // Both paths go into one entry, so a rule can match on the source or the target.
  if (auto e = enter("rename", from, to)) return std::unexpected(*e);
  return real_.rename(from, to);
}

OsResult<void> FaultyFileOps::rename_noreplace(const stdfs::path& from, const stdfs::path& to) {
  if (auto e = enter("rename_noreplace", from, to)) return std::unexpected(*e);
  return real_.rename_noreplace(from, to);
}

OsResult<void> FaultyFileOps::unlink(const stdfs::path& path) {
  if (auto e = enter("unlink", path)) return std::unexpected(*e);
  return real_.unlink(path);
}

OsResult<void> FaultyFileOps::remove_dir(const stdfs::path& path) {
  if (auto e = enter("remove_dir", path)) return std::unexpected(*e);
  return real_.remove_dir(path);
}

OsResult<void> FaultyFileOps::remove_tree(const stdfs::path& path) {
  // The whole removal is one call; the entries deleted inside it are not logged and cannot be
  // failed singly.
  if (auto e = enter("remove_tree", path)) return std::unexpected(*e);
  return real_.remove_tree(path);
}

OsResult<void> FaultyFileOps::write_file(const stdfs::path& path, std::span<const uint8_t> bytes,
                                         mode_t permissions) {
  // A fault strikes before anything is written, so it leaves no partial file behind.
  if (auto e = enter("write_file", path)) return std::unexpected(*e);
  return real_.write_file(path, bytes, permissions);
}

OsResult<void> FaultyFileOps::copy_file(const stdfs::path& from, const stdfs::path& to) {
  if (auto e = enter("copy_file", from, to)) return std::unexpected(*e);
  return real_.copy_file(from, to);
}

OsResult<void> FaultyFileOps::hard_link(const stdfs::path& from, const stdfs::path& to) {
  if (auto e = enter("hard_link", from, to)) return std::unexpected(*e);
  return real_.hard_link(from, to);
}

OsResult<void> FaultyFileOps::sync_file_system(const stdfs::path& path) {
  if (auto e = enter("sync_file_system", path)) return std::unexpected(*e);
  return real_.sync_file_system(path);
}

void sweep_faults(const std::function<void(FaultyFileOps&)>& scenario, int error) {
  FaultyFileOps clean;
  {
    SCOPED_TRACE("no fault");
    scenario(clean);
  }
  ASSERT_GT(clean.calls(), 0u) << "the scenario made no file-system calls";
  // A scenario of 4 calls runs 5 times, once clean and then failing at 1, 2, 3 and 4. It must set
  // up its own state afresh and make the same calls up to the fault.
  for (size_t n = 1; n <= clean.calls(); ++n) {
    const FileCall& call = clean.log()[n - 1];
    SCOPED_TRACE("fault at call " + std::to_string(n) + ": " + call.op + " " + call.path.string());
    // A new object per round starts with an empty log, so the numbering begins at 1 again.
    FaultyFileOps faulty;
    faulty.fail_at(n, error);
    scenario(faulty);
    // If nothing fired, this run made fewer than n calls, and the round tested no failure at all.
    EXPECT_TRUE(faulty.fired()) << "the chosen call was never made";
  }
}

}  // namespace velmor::testing
