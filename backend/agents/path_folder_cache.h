// The names held by the PATH folders, kept between detections: every command that detects the
// agent tools looks for 24 programs under four names each in every PATH folder, and asking the
// file system for each of them costs a failed lookup per name and folder. A kept listing is used
// only while its folder's stamp is unchanged, and only when the folder had not changed in the
// same clock tick as it was read, so a program installed a moment ago is still found.
//
// Thread-safe: one mutex guards the map, held only to look up or store, never while a folder is
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/folder_names.h"

namespace velmor::agents {

// The name hashes of one listing, laid out so that a lookup mostly touches one slot: a search
// asks every PATH folder for about a hundred names.
class NameHashSet {
 public:
  explicit NameHashSet(std::span<const uint64_t> hashes);
  bool contains(uint64_t hash) const;

 private:
  std::vector<uint64_t> slots_;  // 0 marks a free slot; a hash of 0 is kept as 1
  uint64_t mask_ = 0;
};

// What a search may take from one PATH folder.
struct PathFolderView {
  enum class Kind {
    Missing,  // no name can be found there
    Listed,   // only names whose hash is in `name_hashes` may be found there
    AskEach,  // only asking for each name tells
  };
  Kind kind = Kind::AskEach;
  std::shared_ptr<const NameHashSet> name_hashes;  // Listed only
};

// True when a listing read at `read_at_ns` of a folder whose newest time was `changed_ns` may
// be kept: any later change must then carry a later time. A time without nanoseconds comes
// from a file system that keeps whole seconds (some keep two), so it must lie two seconds back.
bool listing_may_be_kept(int64_t changed_ns, int64_t read_at_ns);

class PathFolderCache {
 public:
  // At this many folders the cache is emptied before the next one is stored.
  static constexpr size_t kMaxFolders = 128;

  // The folder's view now: one stat when its kept listing is still good, else it is read again.
  PathFolderView view(const std::string& folder);
  size_t size() const;

 private:
  struct Entry {
    platform::FolderStamp stamp;
    PathFolderView view;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;  // guarded by mutex_
};

// The process's cache, used by the running program's detection.
PathFolderCache& process_path_folder_cache();

}  // namespace velmor::agents
