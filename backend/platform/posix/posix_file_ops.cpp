// FileOps through POSIX and Linux system calls.
#include "platform/posix/posix_file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/file_bytes.h"
#include "base/regular_file.h"
#include "base/remove_tree.h"
#include "base/resolve_path.h"

namespace velmor::platform {
namespace {

namespace stdfs = std::filesystem;
using velmor::UniqueFd;

// A NUL inside a path would cut it short at the system call, naming another entry.
bool has_nul(const stdfs::path& path) { return path.native().find('\0') != std::string::npos; }

EntryStat entry_stat_of(const struct stat& st) {
  EntryStat out;
  out.permissions = st.st_mode & 07777;
  out.device = static_cast<std::uint64_t>(st.st_dev);
  if (S_ISLNK(st.st_mode)) {
    out.type = EntryType::Link;
  } else if (S_ISDIR(st.st_mode)) {
    out.type = EntryType::Directory;
  } else if (S_ISREG(st.st_mode)) {
    out.type = EntryType::RegularFile;
  }
  return out;
}

OsResult<void> done_or_errno(int rc) {
  if (rc != 0) return std::unexpected(errno);
  return {};
}

OsResult<void> write_all(int fd, std::span<const uint8_t> bytes) {
  if (const int error = write_fully(fd, bytes); error != 0) return std::unexpected(error);
  return {};
}

// Opens `path` for writing, creating or truncating it, never through a link, and gives it
// exactly `permissions` (the creation mode is subject to the umask; fchmod is not).
std::expected<UniqueFd, int> open_for_write(const stdfs::path& path, mode_t permissions) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  UniqueFd fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, permissions));
  if (fd.get() < 0) return std::unexpected(errno);
  if (::fchmod(fd.get(), permissions) != 0) return std::unexpected(errno);
  return fd;
}

// Copies the rest of `in` to `out` inside the kernel, which needs no buffer of ours and lets file
// systems that can share blocks do so. Returns 0, the errno of a failure, or kCopyByReading when
// the kernel cannot copy between these two files; the offsets then stand where it stopped. Some
// file systems report nothing to copy for files that do have content, so a copy that ends before
// its first byte is left to reading too (which costs one read for an empty file).
constexpr int kCopyByReading = -1;
int copy_in_kernel(int in, int out) {
  constexpr size_t kChunk = size_t{1} << 30;
  bool copied_any = false;
  while (true) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
    if (n > 0) {
      copied_any = true;
      continue;
    }
    if (n == 0) return copied_any ? 0 : kCopyByReading;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF) {
      return kCopyByReading;
    }
    return errno;
  }
}

// Copies the rest of `in` to `out` through one buffer of 256 KiB.
OsResult<void> copy_by_reading(int in, int out) {
  std::vector<uint8_t> buffer(262'144);
  while (true) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) return {};
    auto written = write_all(out, std::span<const uint8_t>(buffer.data(), size_t(n)));
    if (!written) return written;
  }
}

}  // namespace

OsResult<EntryStat> PosixFileOps::lstat(const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::unexpected(errno);
  return entry_stat_of(st);
}

OsResult<EntryStat> PosixFileOps::stat(const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(errno);
  return entry_stat_of(st);
}

OsResult<stdfs::path> PosixFileOps::canonical(const stdfs::path& path) {
  return resolve_path(path);
}

OsResult<stdfs::path> PosixFileOps::read_link(const stdfs::path& path) {
  return read_link_target(path);
}

std::expected<std::vector<std::string>, ListFailure> PosixFileOps::list_dir(
    const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(ListFailure{EINVAL, true});
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::unexpected(ListFailure{errno, true});
  std::vector<std::string> names;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return std::unexpected(ListFailure{error, false});
  return names;
}

OsResult<void> PosixFileOps::make_dir(const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  return done_or_errno(::mkdir(path.c_str(), 0777));
}

OsResult<void> PosixFileOps::rename(const stdfs::path& from, const stdfs::path& to) {
  if (has_nul(from) || has_nul(to)) return std::unexpected(EINVAL);
  return done_or_errno(::rename(from.c_str(), to.c_str()));
}

OsResult<void> PosixFileOps::rename_noreplace(const stdfs::path& from, const stdfs::path& to) {
  if (has_nul(from) || has_nul(to)) return std::unexpected(EINVAL);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // File systems without the flag answer EINVAL, kernels without the call ENOSYS.
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(errno);
  return rename_noreplace_by_check(from, to);
}

OsResult<void> PosixFileOps::unlink(const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  return done_or_errno(::unlink(path.c_str()));
}

OsResult<void> PosixFileOps::remove_dir(const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  return done_or_errno(::rmdir(path.c_str()));
}

OsResult<void> PosixFileOps::remove_tree(const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  if (const std::error_code error = velmor::remove_tree(path)) {
    return std::unexpected(error.value());
  }
  return {};
}

OsResult<void> PosixFileOps::write_file(const stdfs::path& path, std::span<const uint8_t> bytes,
                                        mode_t permissions) {
  auto fd = open_for_write(path, permissions);
  if (!fd) return std::unexpected(fd.error());
  return write_all(fd->get(), bytes);
}

OsResult<void> PosixFileOps::copy_file(const stdfs::path& from, const stdfs::path& to) {
  if (has_nul(from)) return std::unexpected(EINVAL);
  // O_NONBLOCK so that a FIFO put in place of the file cannot stall the copy.
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return std::unexpected(errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return std::unexpected(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(EINVAL);
  auto out = open_for_write(to, st.st_mode & 0777);
  if (!out) return std::unexpected(out.error());
  if (const int error = copy_in_kernel(in.get(), out->get()); error != kCopyByReading) {
    if (error != 0) return std::unexpected(error);
    return {};
  }
  return copy_by_reading(in.get(), out->get());
}

OsResult<void> PosixFileOps::hard_link(const stdfs::path& from, const stdfs::path& to) {
  if (has_nul(from) || has_nul(to)) return std::unexpected(EINVAL);
  return done_or_errno(::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0));
}

OsResult<void> PosixFileOps::sync_file_system(const stdfs::path& path) {
  if (has_nul(path)) return std::unexpected(EINVAL);
  // O_PATH cannot be synced through; a link is opened as itself only to find its file system.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0 && errno == ELOOP) {
    const auto parent = path.parent_path();
    fd = UniqueFd(::open(parent.empty() ? "." : parent.c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (fd.get() < 0) return std::unexpected(errno);
  return done_or_errno(::syncfs(fd.get()));
}

OsResult<void> rename_noreplace_by_check(const stdfs::path& from, const stdfs::path& to) {
  if (has_nul(from) || has_nul(to)) return std::unexpected(EINVAL);
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return std::unexpected(EEXIST);
  if (errno != ENOENT) return std::unexpected(errno);
  return done_or_errno(::rename(from.c_str(), to.c_str()));
}

FileOps& system_file_ops() {
  static PosixFileOps ops;
  return ops;
}

}  // namespace velmor::platform
