// Temporary sibling, fsync, rename over the target, folder fsync. Every change goes through
// FileOps; the flush of the sibling is the one call outside it (it changes nothing).
#include "desktop/exported_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <string>

#include "base/file_bytes.h"
#include "base/io_error.h"
#include "base/unique_fd.h"
#include "base/uuid.h"
#include "desktop/messages.h"

namespace velmor::desktop {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;
using platform::FileOps;
using platform::OsResult;

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

struct Target {
  stdfs::path path;
  bool exists = false;
  mode_t permissions = 0;
};

// The file a chain of links at `path` ends in; it need not exist yet (a dangling link names the
// file to create).
OsResult<Target> follow_links(FileOps& ops, stdfs::path path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    auto entry = ops.lstat(path);
    if (!entry && entry.error() == ENOENT) return Target{std::move(path)};
    if (!entry) return std::unexpected(entry.error());
    if (entry->type == EntryType::Directory) return std::unexpected(EISDIR);
    if (entry->type != EntryType::Link) {
      return Target{std::move(path), true, static_cast<mode_t>(entry->permissions & 0777)};
    }
    auto stored = ops.read_link(path);
    if (!stored) return std::unexpected(stored.error());
    path = stored->is_absolute() ? *stored : path.parent_path() / *stored;
  }
  return std::unexpected(ELOOP);
}

// The process's umask, read without changing it (umask(2) can only be read by setting it, which
// would race with other threads creating files).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Umask:")) continue;
    const size_t digits = line.find_first_not_of(" \t", 6);
    if (digits == std::string::npos) break;
    unsigned mask = 0;
    const auto [end, error] =
        std::from_chars(line.data() + digits, line.data() + line.size(), mask, 8);
    if (error == std::errc()) return static_cast<mode_t>(mask & 0777);
    break;
  }
  return 022;
}

int flush_file(const stdfs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return errno;
  return ::fsync(fd.get()) != 0 ? errno : 0;
}

OsResult<void> replace_with(FileOps& ops, const Target& target,
                            std::span<const std::uint8_t> bytes) {
  const mode_t mode = target.exists ? target.permissions : (0666 & ~current_umask());
  const stdfs::path folder = target.path.parent_path();
  const stdfs::path sibling = folder / (".velmor-export-" + uuid_text());
  OsResult<void> done = ops.write_file(sibling, bytes, mode);
  if (done) {
    if (const int error = flush_file(sibling); error != 0) done = std::unexpected(error);
  }
  if (done) done = ops.rename(sibling, target.path);
  if (!done) {
    (void)ops.unlink(sibling);
    return done;
  }
  sync_folder(folder.empty() ? stdfs::path(".") : folder);
  return {};
}

}  // namespace

Result<void> write_exported_file(std::string_view path, std::span<const std::uint8_t> bytes,
                                 FileOps& ops) {
  const std::string text(path);
  if (text.empty() || text.find('\0') != std::string::npos) {
    return fail(
        fmt::format(msg::kExportWriteFailed, io_error_text(text.empty() ? ENOENT : EINVAL)));
  }
  auto target = follow_links(ops, stdfs::path(text));
  if (!target) return fail(fmt::format(msg::kExportWriteFailed, io_error_text(target.error())));
  if (auto written = replace_with(ops, *target, bytes); !written) {
    return fail(fmt::format(msg::kExportWriteFailed, io_error_text(written.error())));
  }
  return {};
}

Result<void> save_chosen_file(platform::SaveChoices* choices, std::string_view path,
                              std::span<const std::uint8_t> bytes, FileOps& ops) {
  if (choices == nullptr || !choices->take(path)) {
    return fail(fmt::format(msg::kExportPathNotChosen, path));
  }
  return write_exported_file(path, bytes, ops);
}

}  // namespace velmor::desktop
