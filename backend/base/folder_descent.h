// Walking down a folder tree and back up one descriptor at a time, so that a walk of any depth
// holds a fixed number of descriptors: a sub-folder is opened relative to its parent without
// following a link, and the parent is found again through the child's "..", checked to be the
// very folder that was left. Listings are read whole, so no directory stream stays open while a
// walk goes deeper.
#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

#include "base/unique_fd.h"

namespace velmor {

// Which folder a descriptor is open on, whatever path leads to it.
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderId&) const = default;
};

struct FolderEntry {
  std::string name;
  unsigned char type = 0;  // the listing's d_type (DT_UNKNOWN when the file system gives none)
};

// The entries of one folder other than "." and ".." in listing order. `read_error` is the errno
// of a listing read that failed after `entries` were read (0 when the whole listing was read).
struct FolderListing {
  std::vector<FolderEntry> entries;
  int read_error = 0;
};

// The identity of the folder open as `fd`, or the errno of the failed fstat.
std::expected<FolderId, int> folder_id(int fd);

// Opens the sub-folder `name` of the folder open as `parent`, or the errno of the failure; a link
// there is refused like anything else that is not a folder (ENOTDIR), never followed.
std::expected<UniqueFd, int> open_subfolder(int parent, const char* name);

// Opens the parent of the folder open as `child` through its "..", provided it is still the
// folder `expected`; ENOENT when another folder is there now (the child was moved away).
std::expected<UniqueFd, int> reopen_parent(int child, const FolderId& expected);

// Lists the folder open as `fd` from its start; `fd` (new, or listed by this function before)
// stays open and usable. Fails with the errno of a listing that could not be started.
std::expected<FolderListing, int> list_folder(int fd);

}  // namespace velmor
