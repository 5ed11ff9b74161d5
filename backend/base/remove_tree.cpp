// Removal relative to open directory descriptors, so that an entry swapped for a link while the
// removal runs is still unlinked rather than entered. The walk keeps its own stack of folders and
// one descriptor at a time (see folder_descent.h), so neither the call stack nor the number of
// open descriptors grows with the depth of the tree.
#include "base/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/folder_descent.h"

namespace velmor {
namespace {

std::error_code os_error(int error) { return {error, std::generic_category()}; }
std::error_code last_error() { return os_error(errno); }

// One folder being emptied: its names, read before anything is removed (removing entries while
// readdir walks the same stream may skip some), and how far the removal has got.
struct Frame {
  std::vector<std::string> names;
  size_t next = 0;
  FolderId id;
};

std::expected<Frame, int> frame_of(int fd) {
  auto listing = list_folder(fd);
  if (!listing) return std::unexpected(listing.error());
  if (listing->read_error != 0) return std::unexpected(listing->read_error);
  const auto id = folder_id(fd);
  if (!id) return std::unexpected(id.error());
  Frame frame;
  frame.id = *id;
  frame.names.reserve(listing->entries.size());
  for (FolderEntry& entry : listing->entries) frame.names.push_back(std::move(entry.name));
  return frame;
}

// Empties the folder open as `top` (consumed) and every folder below it, depth first.
std::error_code empty_tree(UniqueFd top) {
  std::vector<Frame> frames;
  auto first = frame_of(top.get());
  if (!first) return os_error(first.error());
  frames.push_back(std::move(*first));
  UniqueFd fd = std::move(top);
  while (true) {
    Frame& frame = frames.back();
    if (frame.next < frame.names.size()) {
      const char* name = frame.names[frame.next++].c_str();
      struct stat status {};
      if (fstatat(fd.get(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
      if (!S_ISDIR(status.st_mode)) {
        if (unlinkat(fd.get(), name, 0) != 0) return last_error();
        continue;
      }
      // A folder replaced by a link since the lstat fails to open here rather than leading the
      // removal into the link's target.
      auto child = open_subfolder(fd.get(), name);
      if (!child) return os_error(child.error());
      auto below = frame_of(child->get());
      if (!below) return os_error(below.error());
      frames.push_back(std::move(*below));
      fd = std::move(*child);
      continue;
    }
    if (frames.size() == 1) return {};
    auto parent = reopen_parent(fd.get(), frames[frames.size() - 2].id);
    if (!parent) return os_error(parent.error());
    frames.pop_back();
    fd = std::move(*parent);
    const Frame& up = frames.back();
    if (unlinkat(fd.get(), up.names[up.next - 1].c_str(), AT_REMOVEDIR) != 0) return last_error();
  }
}

}  // namespace

std::error_code remove_tree(const std::filesystem::path& path) {
  // A trailing "/" would make the lstat resolve a link named by `path`; the entry itself is meant.
  std::string name = path.native();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  struct stat status {};
  if (fstatat(AT_FDCWD, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  if (!S_ISDIR(status.st_mode)) {
    if (unlinkat(AT_FDCWD, name.c_str(), 0) != 0) return last_error();
    return {};
  }
  auto top = open_subfolder(AT_FDCWD, name.c_str());
  if (!top) return os_error(top.error());
  if (std::error_code error = empty_tree(std::move(*top))) return error;
  if (unlinkat(AT_FDCWD, name.c_str(), AT_REMOVEDIR) != 0) return last_error();
  return {};
}

}  // namespace velmor
