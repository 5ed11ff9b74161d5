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
  // The stream gets a descriptor of its own (sharing the position), so closing it leaves `fd`.
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return std::unexpected(errno);
  DIR* dir = fdopendir(own);
  if (dir == nullptr) {
    const int error = errno;
    close(own);
    return std::unexpected(error);
  }
  rewinddir(dir);
  FolderListing listing;
  while (true) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      listing.read_error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    listing.entries.push_back(FolderEntry{entry->d_name, entry->d_type});
  }
  closedir(dir);
  return listing;
}

}  // namespace velmor
