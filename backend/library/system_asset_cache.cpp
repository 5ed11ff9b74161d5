// The system asset cache's files and its lookup.
#include "library/system_asset_cache.h"

#include <fmt/format.h>

#include <atomic>
#include <string>

#include "base/io_error.h"
#include "db/system_asset_rows.h"
#include "fs/make_dirs.h"
#include "library/messages.h"

namespace velmor::library {
namespace {

// Keeps downloaded files on disk and finds them again through a database row. Writing touches only
// the disk and returns the final path, while the lookup goes from the row to the file and writes
// nothing. The one piece of shared state is an atomic counter, which keeps simultaneous writes of
// a process apart.
constexpr mode_t kCacheFileMode = 0644;

// Numbers the temporary files of concurrent writes of one process.
std::atomic<std::uint64_t> g_write_counter{0};

}  // namespace

std::optional<std::filesystem::path> lookup_system_asset(db::Connection& connection,
                                                         std::string_view asset_type,
                                                         std::string_view asset_key,
                                                         std::string_view expected_sha256,
                                                         platform::FileOps& ops) {
  auto row = db::system_asset_row(connection, asset_type, asset_key);
  // The order matters: the row is dereferenced only once the query has succeeded and found one.
  if (!row || !*row || (*row)->sha256 != expected_sha256) return std::nullopt;
  std::filesystem::path file((*row)->local_path);
  // A link is never followed: whatever it leads to is not a file this cache wrote.
  auto entry = ops.lstat(file);
  if (!entry || entry->type != platform::EntryType::RegularFile) return std::nullopt;
  return file;
}

Result<std::filesystem::path> write_system_asset_file(const std::filesystem::path& cache_dir,
                                                      std::string_view file_name,
                                                      std::span<const std::uint8_t> bytes,
                                                      platform::FileOps& ops) {
  const std::filesystem::path target = cache_dir / file_name;
  // Lies in the target's own folder so that the rename needs no copy. Two threads writing a.png
  // get, for example, .a.png.0.tmp and .a.png.1.tmp.
  const std::filesystem::path temporary =
      cache_dir / fmt::format(msg::kAssetTempFileName, file_name, g_write_counter++);
  if (auto made = fs::make_dirs(cache_dir, ops); !made) {
    return fail(fmt::format(msg::kCreateCacheDirFailed, io_error_text(made.error())));
  }
  // A write that fails midway can leave part of the file, so it is unlinked; that result is
  // ignored to report the write's own error.
  if (auto written = ops.write_file(temporary, bytes, kCacheFileMode); !written) {
    (void)ops.unlink(temporary);
    return fail(fmt::format(msg::kWriteCacheFileFailed, io_error_text(written.error())));
  }
  if (auto renamed = ops.rename(temporary, target); !renamed) {
    (void)ops.unlink(temporary);
    return fail(fmt::format(msg::kCommitCacheFileFailed, io_error_text(renamed.error())));
  }
  return target;
}

}  // namespace velmor::library
