// Recursive removal that works relative to open directory descriptors, so that an entry swapped
// for a link while the removal runs is still unlinked rather than entered.
#include "base/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace velmor {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::error_code remove_at(int parent_fd, const char* name);

// Removes every entry of the directory open as `dir_fd`; the descriptor is consumed.
std::error_code empty_directory(int dir_fd) {
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) {
    std::error_code error = last_error();
    close(dir_fd);
    return error;
  }
  // Names are collected first: removing entries while readdir walks the same stream may skip
  // some of them.
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  std::error_code error;
  if (errno != 0) error = last_error();
  for (const std::string& name : names) {
    if (error) break;
    error = remove_at(dirfd(dir), name.c_str());
  }
  closedir(dir);
  return error;
}

std::error_code remove_at(int parent_fd, const char* name) {
  struct stat status {};
  if (fstatat(parent_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  if (!S_ISDIR(status.st_mode)) {
    if (unlinkat(parent_fd, name, 0) != 0) return last_error();
    return {};
  }
  // O_NOFOLLOW: if the directory was replaced by a link since the lstat, opening fails (ELOOP)
  // instead of entering the link's target.
  const int dir_fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return last_error();
  if (std::error_code error = empty_directory(dir_fd)) return error;
  if (unlinkat(parent_fd, name, AT_REMOVEDIR) != 0) return last_error();
  return {};
}

}  // namespace

std::error_code remove_tree(const std::filesystem::path& path) {
  // A trailing "/" would make the lstat resolve a link named by `path`; the entry itself is meant.
  std::string name = path.native();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return remove_at(AT_FDCWD, name.c_str());
}

}  // namespace velmor
