// Watch descriptors by folder and folders by watch descriptor, kept in step with the tree.
#include "platform/posix/inotify_watch_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/log.h"

namespace velmor::platform {
namespace {

std::string join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The names of the real folders directly in `folder` (links are not folders here); a link at
// `folder` itself is followed only when `follow` is set. A folder that cannot be opened or read
// yields what was read.
std::vector<std::string> subfolder_names(const std::string& folder, bool follow) {
  std::vector<std::string> names;
  const int fd =
      open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_dir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      is_dir =
          fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    if (is_dir) names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

InotifyCalls InotifyCalls::system() {
  return InotifyCalls{[](int fd, const std::string& path, uint32_t mask) -> OsResult<int> {
                        const int wd = inotify_add_watch(fd, path.c_str(), mask);
                        if (wd < 0) return std::unexpected(errno);
                        return wd;
                      },
                      [](int fd, int wd) { inotify_rm_watch(fd, wd); }};
}

InotifyWatchTable::InotifyWatchTable(int inotify_fd, InotifyCalls calls)
    : fd_(inotify_fd), calls_(std::move(calls)) {}

OsResult<void> InotifyWatchTable::add_target(const std::string& folder, bool recursive) {
  auto added = add_one(folder, recursive, /*follow=*/true);
  if (!added) return std::unexpected(added.error());
  if (recursive && !added->walked) add_below(folder, /*follow=*/true);
  return {};
}

OsResult<InotifyWatchTable::Added> InotifyWatchTable::add_one(const std::string& path,
                                                              bool recursive, bool follow) {
  // IN_ONLYDIR with IN_DONT_FOLLOW refuses a folder that became a link after it was listed.
  const uint32_t mask = kInotifyChangeMask | IN_ONLYDIR | (follow ? 0 : IN_DONT_FOLLOW);
  auto wd = calls_.add_watch(fd_, path, mask);
  if (!wd) {
    note_failure(wd.error());
    return std::unexpected(wd.error());
  }
  auto [it, inserted] = by_wd_.try_emplace(*wd, Watch{path, recursive});
  if (inserted) {
    by_path_[path] = *wd;
    return Added{*wd, false};
  }
  // The same folder reached again (another target, or another spelling through a link): the
  // first path names it; recursive observation wins.
  const bool walked = it->second.recursive;
  it->second.recursive = it->second.recursive || recursive;
  return Added{*wd, walked};
}

void InotifyWatchTable::add_below(const std::string& folder, bool follow) {
  std::vector<std::string> pending{folder};
  bool at_top = follow;
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    const std::vector<std::string> names = subfolder_names(current, std::exchange(at_top, false));
    for (const std::string& name : names) {
      const std::string child = join(current, name);
      auto added = add_one(child, /*recursive=*/true, /*follow=*/false);
      if (added && !added->walked) pending.push_back(child);
    }
  }
}

std::optional<std::string> InotifyWatchTable::apply(const inotify_event& event) {
  auto it = by_wd_.find(event.wd);
  if (it == by_wd_.end()) return std::nullopt;
  if ((event.mask & IN_IGNORED) != 0) {
    forget(event.wd);
    return std::nullopt;
  }
  const bool recursive = it->second.recursive;
  const std::string path =
      event.len > 0 && event.name[0] != '\0' ? join(it->second.path, event.name) : it->second.path;
  if ((event.mask & IN_ISDIR) != 0) {
    if ((event.mask & IN_MOVED_FROM) != 0) remove_subtree(path);
    if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0 && recursive) {
      if (auto added = add_one(path, true, /*follow=*/false); added && !added->walked) {
        add_below(path, /*follow=*/false);
      }
    }
  }
  return path;
}

void InotifyWatchTable::remove_subtree(const std::string& path) {
  std::vector<int> gone;
  if (auto exact = by_path_.find(path); exact != by_path_.end()) gone.push_back(exact->second);
  // Everything below `path` sorts between "path/" and "path0" ('0' follows '/').
  const std::string low = join(path, "");
  std::string high = low;
  high.back() = '0';
  for (auto it = by_path_.lower_bound(low); it != by_path_.end() && it->first < high; ++it) {
    gone.push_back(it->second);
  }
  for (const int wd : gone) {
    calls_.rm_watch(fd_, wd);
    forget(wd);
  }
}

void InotifyWatchTable::forget(int wd) {
  auto it = by_wd_.find(wd);
  if (it == by_wd_.end()) return;
  if (auto named = by_path_.find(it->second.path); named != by_path_.end() && named->second == wd) {
    by_path_.erase(named);
  }
  by_wd_.erase(it);
}

void InotifyWatchTable::note_failure(int error) {
  if (error != ENOSPC || limit_logged_) return;
  limit_logged_ = true;
  logger("velmor_lib::watcher")
      ->warn("the system's limit of watched folders is reached; further folders are not watched");
}

}  // namespace velmor::platform
