// The times the page shows for a skill folder: when it was created, and the newest change of
// anything in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace velmor::scan {

struct SkillDirTimes {
  std::optional<uint64_t> created;   // milliseconds since the Unix epoch
  std::optional<uint64_t> modified;  // milliseconds since the Unix epoch
};

// `created`: the folder's birth time (statx), none where the file system keeps none.
// `modified`: the newest modified time of the folder itself and of every regular file below it
// (links followed for the time, never walked into; a link to a folder counts with the folder's
// own time); sub-folders' own times, OS metadata files and special files do not count. A time
// before 1970 counts as none. Both none when the folder cannot be read. Never fails.
SkillDirTimes skill_dir_times(const std::filesystem::path& folder);

}  // namespace velmor::scan
