// The hidden names of a staged copy and of the backup of the folder it replaces; one UUID ties
// the two together.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace velmor::fs {

inline constexpr std::string_view kStagedCopyPrefix = ".velmor-copy-";
inline constexpr std::string_view kStagedBackupPrefix = ".velmor-copy-backup-";

inline std::string staged_copy_name(std::string_view uuid) {
  return fmt::format("{}{}", kStagedCopyPrefix, uuid);
}

inline std::string staged_backup_name(std::string_view uuid) {
  return fmt::format("{}{}", kStagedBackupPrefix, uuid);
}

}  // namespace velmor::fs
