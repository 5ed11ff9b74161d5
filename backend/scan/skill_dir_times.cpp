// Folder times: one stat per entry; sub-folders are opened from their parents' descriptors, so
// they need no path lookups.
#include "scan/skill_dir_times.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/folder_descent.h"
#include "base/unique_fd.h"
#include "skill/os_metadata.h"

namespace velmor::scan {
namespace {

std::optional<uint64_t> millis(int64_t seconds, int64_t nanoseconds) {
  if (seconds < 0) return std::nullopt;
  return static_cast<uint64_t>(seconds) * 1000u + static_cast<uint64_t>(nanoseconds) / 1'000'000u;
}

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Below this many levels a sub-folder is opened from its parent's descriptor, which needs no
// path lookup; deeper ones (rare) wait in a list and are opened by path, so that a deep tree never
// holds more descriptors than this.
constexpr int kHeldLevels = 16;

// Lists one folder open as `fd` at `path`: the times of files and links go into `newest`,
// sub-folders are visited. Only the starting folder may itself be a link; what lies below it is
// never walked through one.
void visit_folder(int fd, const std::string& path, int level, std::vector<std::string>& pending,
                  timespec& newest) {
  const auto listing = list_folder(fd);
  if (!listing) return;
  for (const FolderEntry& entry : listing->entries) {
    const char* name = entry.name.c_str();
    if (skill::is_os_metadata_file(std::string_view(entry.name))) continue;
    struct stat st {};
    unsigned char type = entry.type;
    if (type == DT_UNKNOWN) {
      if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
    }
    if (type == DT_DIR) {
      if (level + 1 >= kHeldLevels) {
        pending.push_back(path + "/" + entry.name);
        continue;
      }
      const UniqueFd sub(openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
      if (sub.get() >= 0)
        visit_folder(sub.get(), path + "/" + entry.name, level + 1, pending, newest);
      continue;
    }
    // Files and links of any kind: the time of what they are or point to.
    if (fstatat(fd, name, &st, 0) != 0) continue;
    const bool counts = S_ISREG(st.st_mode) || (type == DT_LNK && S_ISDIR(st.st_mode));
    if (counts && later(st.st_mtim, newest)) newest = st.st_mtim;
  }
}

// Visits the folder at `path`, following a link only when `follow`.
void visit_path(const std::string& path, bool follow, std::vector<std::string>& pending,
                timespec& newest) {
  const UniqueFd fd(
      open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (fd.get() >= 0) visit_folder(fd.get(), path, 0, pending, newest);
}

}  // namespace

SkillDirTimes skill_dir_times(const std::filesystem::path& folder) {
  // The folder's own change and birth times in one call.
  struct statx stx {};
  if (statx(AT_FDCWD, folder.c_str(), 0, STATX_MTIME | STATX_BTIME, &stx) != 0) return {};
  SkillDirTimes times;
  if ((stx.stx_mask & STATX_BTIME) != 0) {
    times.created = millis(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
  }
  timespec newest{static_cast<time_t>(stx.stx_mtime.tv_sec),
                  static_cast<long>(stx.stx_mtime.tv_nsec)};
  std::vector<std::string> pending;
  visit_path(folder.native(), true, pending, newest);
  while (!pending.empty()) {
    const std::string next = std::move(pending.back());
    pending.pop_back();
    visit_path(next, false, pending, newest);
  }
  times.modified = millis(newest.tv_sec, newest.tv_nsec);
  return times;
}

}  // namespace velmor::scan
