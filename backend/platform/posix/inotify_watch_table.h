// The bookkeeping behind the inotify watcher: which watch descriptor observes which folder, how
// a folder tree is covered with one watch per folder, and how the table follows folders that are
// created, moved or deleted. Not thread-safe: its owner serialises every call.
#pragma once

#include <sys/inotify.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/file_ops.h"

namespace velmor::platform {

// What is observed: changes of entries, never reads or opens of files.
inline constexpr uint32_t kInotifyChangeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB |
                                               IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                               IN_DELETE_SELF | IN_MOVE_SELF;

// The two inotify calls; tests replace them (for example to run out of watches on purpose).
struct InotifyCalls {
  std::function<OsResult<int>(int fd, const std::string& path, uint32_t mask)> add_watch;
  std::function<void(int fd, int wd)> rm_watch;

  static InotifyCalls system();
};

class InotifyWatchTable {
 public:
  InotifyWatchTable(int inotify_fd, InotifyCalls calls);

  // Observes `folder` (a link at it followed) and, when `recursive`, every folder below it,
  // walked without entering links. Fails with the errno of the top folder's watch only.
  OsResult<void> add_target(const std::string& folder, bool recursive);

  // Applies one event (not an overflow) and returns the changed path, or none for events that
  // only concern the table (a watch that ended) or watches it no longer knows. A folder created
  // or moved into a recursively observed folder gets watches; one moved away loses them.
  std::optional<std::string> apply(const inotify_event& event);

  size_t watch_count() const { return by_wd_.size(); }

 private:
  struct Watch {
    std::string path;
    bool recursive = false;
  };
  struct Added {
    int wd = -1;
    bool walked = false;  // already observed recursively: its tree is covered
  };

  OsResult<Added> add_one(const std::string& path, bool recursive, bool follow);
  // Walks the tree below `folder` (a link at it followed only when `follow` is set).
  void add_below(const std::string& folder, bool follow);
  void remove_subtree(const std::string& path);
  void forget(int wd);
  void note_failure(int error);

  int fd_;
  InotifyCalls calls_;
  std::unordered_map<int, Watch> by_wd_;
  std::map<std::string, int> by_path_;  // ordered, so a subtree is one range
  bool limit_logged_ = false;
};

}  // namespace velmor::platform
