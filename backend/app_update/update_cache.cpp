// Package files in the update cache. Removals never follow links and hold one descriptor at a
// time, however deep a folder in the cache is.
#include "app_update/update_cache.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app_update/messages.h"
#include "base/file_bytes.h"
#include "base/io_error.h"
#include "base/remove_tree.h"

namespace velmor::app_update {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kCacheFolder = "app-updates";
constexpr std::string_view kPackageFile = "package.bin";

// "/" is not in the set, which keeps a version to a single path segment. "." is, so the names "."
// and ".." have to be refused separately by is_version_segment.
bool segment_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '+' || c == '-';
}

// Component-wise equality: repeated and trailing separators and "." components do not count.
std::vector<std::string> components(const stdfs::path& path) {
  // "/a//b/./" and "/a/b" both become {"/", "a", "b"}. The root is kept only as the first
  // component, so "/a" and "a" stay different. ".." is kept as text and not resolved.
  std::vector<std::string> out;
  for (const auto& part : path) {
    const std::string text = part.string();
    if (text.empty() || text == "." || (text == "/" && !out.empty())) continue;
    out.push_back(text);
  }
  return out;
}

}  // namespace

Result<stdfs::path> app_update_cache_dir(const platform::PathResolver& paths) {
  auto cache = paths.app_cache_dir();
  if (!cache) return fail(fmt::format(msg::kCacheUnavailable, cache.error().text));
  return *cache / kCacheFolder;
}

bool is_version_segment(std::string_view version) {
  return !version.empty() && version != "." && version != ".." &&
         std::all_of(version.begin(), version.end(), segment_char);
}

Result<stdfs::path> store_update_package(const stdfs::path& cache_dir, std::string_view version,
                                         std::span<const std::uint8_t> package) {
  // Appending relies on the is_version_segment precondition: an absolute right-hand side would
  // replace `cache_dir` altogether, and ".." would step out of it.
  const stdfs::path folder = cache_dir / version;
  std::error_code ec;
  // An existing folder is not an error here, so storing the same version again goes on to
  // overwrite its package.
  stdfs::create_directories(folder, ec);
  if (ec) return fail(fmt::format(msg::kCacheCreateFailed, io_error_text(ec)));
  const stdfs::path file = folder / kPackageFile;
  if (const int error = write_file_bytes(file, package); error != 0) return fail(fmt::format(msg::kCacheWriteFailed, io_error_text(error)));
  return file;
}

std::optional<std::vector<std::uint8_t>> read_update_package(const stdfs::path& cache_dir,
                                                             std::string_view version) {
  const stdfs::path file = cache_dir / version / kPackageFile;
  auto bytes = read_regular_file(file);
  // An empty file is treated like a missing one, so a caller holding a value has at least one
  // byte.
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::move(*bytes);
}

void clear_update_cache_dir(const stdfs::path& version_dir) {
  // The parent of "a/b/" is "a", not what parent_path() says ("a/b").
  std::string text = version_dir.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const stdfs::path cache = stdfs::path(text).parent_path();
  const auto keep = components(version_dir);
  std::error_code ec;
  // The error_code forms keep this from throwing. If the folder cannot be opened, the loop body
  // never runs; if stepping fails, the loop ends and the remaining entries stay.
  for (stdfs::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
    // Entries come back as `cache` plus a name, while `version_dir` may be spelled "c//1.2.0/";
    // comparing plain strings would miss the match and remove the folder to be kept.
    if (components(it->path()) == keep) continue;
    std::error_code type_ec;
    // The link test must come first, because is_directory follows links and would report a link to
    // a folder as a folder. An entry whose type cannot be read is left alone.
    if (!it->is_symlink(type_ec) && it->is_directory(type_ec)) {
      (void)remove_tree(it->path());
    }
  }
}

Result<void> remove_app_update_cache(const platform::PathResolver& paths) {
  auto cache = app_update_cache_dir(paths);
  if (!cache) return fail(cache.error());
  const std::error_code ec = remove_tree(*cache);
  // Absence is filtered out here because remove_tree's error is otherwise passed on; clearing
  // twice in a row therefore succeeds both times.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    return fail(fmt::format(msg::kCacheClearFailed, io_error_text(ec)));
  }
  return {};
}

}  // namespace velmor::app_update
