// Descriptor-relative opening, the checked way back up, and whole listings.
#include "base/folder_descent.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmor {

std::expected<FolderId, int> folder_id(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::unexpected(errno);
  return FolderId{st.st_dev, st.st_ino};
}

std::expected<UniqueFd, int> open_subfolder(int parent, const char* name) {
  UniqueFd fd(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(errno);
  return fd;
}

std::expected<UniqueFd, int> reopen_parent(int child, const FolderId& expected) {
  auto parent = open_subfolder(child, "..");
  if (!parent) return parent;
  const auto id = folder_id(parent->get());
  if (!id) return std::unexpected(id.error());
  if (*id != expected) return std::unexpected(ENOENT);
  return parent;
}

std::expected<FolderListing, int> list_folder(int fd) {
  // Straight from the kernel's records: a directory stream would dup the descriptor, stat it and
  // set its flags before every listing.
  alignas(struct dirent64) char records[32768];
  FolderListing listing;
  bool rewound = false;
  for (bool first = true;; first = false) {
    ssize_t filled = getdents64(fd, records, sizeof records);
    // Nothing at all, not even "." and "..": the descriptor was listed to its end before. A new
    // descriptor, the usual case, needs no rewinding.
    if (filled == 0 && first && !rewound) {
      if (lseek(fd, 0, SEEK_SET) < 0) return std::unexpected(errno);
      rewound = true;
      filled = getdents64(fd, records, sizeof records);
    }
    if (filled == 0) break;
    if (filled < 0) {
      if (first) return std::unexpected(errno);
      listing.read_error = errno;
      break;
    }
    for (size_t at = 0; at < static_cast<size_t>(filled);) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(records + at);
      at += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      listing.entries.push_back(FolderEntry{entry->d_name, entry->d_type});
    }
  }
  return listing;
}

}  // namespace velmor
