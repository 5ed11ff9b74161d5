// Folder times: one stat per entry, listed through descriptors so plain sub-folders need no path
// lookups.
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

// Lists one folder: sub-folders go onto `pending`, times of files and links go into `newest`.
// Only the starting folder may itself be a link; what lies below it is never walked through one.
void visit_folder(const std::string& folder, bool follow, std::vector<std::string>& pending,
                  timespec& newest) {
  const UniqueFd fd(
      open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (fd.get() < 0) return;
  const auto listing = list_folder(fd.get());
  if (!listing) return;
  for (const FolderEntry& entry : listing->entries) {
    const char* name = entry.name.c_str();
    if (skill::is_os_metadata_file(std::string_view(entry.name))) continue;
    struct stat st {};
    unsigned char type = entry.type;
    if (type == DT_UNKNOWN) {
      if (fstatat(fd.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
    }
    if (type == DT_DIR) {
      pending.push_back(folder + "/" + entry.name);
      continue;
    }
    // Files and links of any kind: the time of what they are or point to.
    if (fstatat(fd.get(), name, &st, 0) != 0) continue;
    const bool counts = S_ISREG(st.st_mode) || (type == DT_LNK && S_ISDIR(st.st_mode));
    if (counts && later(st.st_mtim, newest)) newest = st.st_mtim;
  }
}

std::optional<uint64_t> birth_time(const std::filesystem::path& folder) {
  struct statx stx {};
  if (statx(AT_FDCWD, folder.c_str(), 0, STATX_BTIME, &stx) != 0) return std::nullopt;
  if ((stx.stx_mask & STATX_BTIME) == 0) return std::nullopt;
  return millis(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
}

}  // namespace

SkillDirTimes skill_dir_times(const std::filesystem::path& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return {};
  SkillDirTimes times;
  times.created = birth_time(folder);
  timespec newest = st.st_mtim;
  std::vector<std::string> pending;
  visit_folder(folder.native(), true, pending, newest);
  while (!pending.empty()) {
    const std::string next = std::move(pending.back());
    pending.pop_back();
    visit_folder(next, false, pending, newest);
  }
  times.modified = millis(newest.tv_sec, newest.tv_nsec);
  return times;
}

}  // namespace velmor::scan
