// The names a folder holds, read in one pass: a search for many names in the same folders (the
// program search along PATH) can then look them up in memory instead of asking the file system
// for each name, as long as the folder's stamp shows it unchanged since it was read.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

// What tells one state of a folder's entries from another: the folder (links followed) and its
// modification and change times, which move whenever an entry is added, removed or renamed.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  bool operator==(const FolderStamp&) const = default;
};

enum class FolderState { Missing, Folder, Unknown };

// What `folder` is now (links followed; "" is the current folder): Missing when nothing a name
// could be found under is there (no such path, or not a folder), Unknown when it could not be
// told (then only asking for each name answers), else Folder with its stamp.
FolderState folder_state(const std::string& folder, FolderStamp& stamp);

struct FolderNames {
  FolderStamp stamp;  // of the folder as it was read
  // The coarse wall clock just before the folder was read, in the folder times' scale: a change
  // made after it carries a time at least this late.
  int64_t read_at_ns = 0;
  // folder_name_hash of every entry name but "." and "..". A hash that is not among
  // them proves the name absent; one that is may still belong to another name. None when even an
  // absent name would not prove that asking for it fails: the folder matches names without
  // regard to letter case, or lies on a file system not known to move folder times with every
  // entry change (network and user-space file systems among them).
  std::optional<std::vector<uint64_t>> name_hashes;
};

// The hash a listing keeps of one entry name.
uint64_t folder_name_hash(std::string_view name);

// Reads `folder` ("" is the current folder); none when it cannot be opened or read.
std::optional<FolderNames> read_folder_names(const std::string& folder);

}  // namespace velmor::platform
