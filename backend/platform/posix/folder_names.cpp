// Folder listings with their stamps, from one open descriptor.
#include "platform/folder_names.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "base/folder_descent.h"
#include "base/unique_fd.h"

namespace velmor::platform {
namespace {

int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

FolderStamp stamp_of(const struct stat& st) {
  return FolderStamp{st.st_dev, st.st_ino, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

const char* open_path(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// Local file systems whose folder times follow every entry change, and whether a folder on them
// can match names without regard to case (then it carries the casefold flag).
struct KnownFileSystem {
  __fsword_t magic;
  bool may_fold_case;
};
constexpr KnownFileSystem kKnownFileSystems[] = {
    {EXT4_SUPER_MAGIC, true},  {XFS_SUPER_MAGIC, false},      {BTRFS_SUPER_MAGIC, false},
    {TMPFS_MAGIC, true},       {OVERLAYFS_SUPER_MAGIC, false}, {F2FS_SUPER_MAGIC, true},
    {SQUASHFS_MAGIC, false},   {RAMFS_MAGIC, false},
};

// True when a name missing from this folder's listing is surely missing for a lookup too.
bool listing_decides(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;
  const auto known = std::find_if(std::begin(kKnownFileSystems), std::end(kKnownFileSystems),
                                  [&](const KnownFileSystem& k) { return k.magic == fs.f_type; });
  if (known == std::end(kKnownFileSystems)) return false;
  if (!known->may_fold_case) return true;
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return errno == ENOTTY || errno == EOPNOTSUPP;
  return (flags & FS_CASEFOLD_FL) == 0;
}

}  // namespace

uint64_t folder_name_hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

FolderState folder_state(const std::string& folder, FolderStamp& stamp) {
  struct stat st {};
  if (::stat(open_path(folder), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FolderState::Missing : FolderState::Unknown;
  }
  if (!S_ISDIR(st.st_mode)) return FolderState::Missing;
  stamp = stamp_of(st);
  return FolderState::Folder;
}

std::optional<FolderNames> read_folder_names(const std::string& folder) {
  FolderNames read;
  timespec now {};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  read.read_at_ns = nanoseconds(now);
  const UniqueFd fd(::open(open_path(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return std::nullopt;
  read.stamp = stamp_of(st);
  if (!listing_decides(fd.get())) return read;
  const auto listing = list_folder(fd.get());
  if (!listing || listing->read_error != 0) return std::nullopt;
  std::vector<uint64_t> hashes;
  hashes.reserve(listing->entries.size());
  for (const FolderEntry& entry : listing->entries) hashes.push_back(folder_name_hash(entry.name));
  read.name_hashes = std::move(hashes);
  return read;
}

}  // namespace velmor::platform
