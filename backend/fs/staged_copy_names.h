// The hidden names of a staged copy and of the backup of the folder it replaces; one UUID ties
// the two together.
#pragma once

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/uuid.h"

namespace velmor::fs {

inline constexpr std::string_view kStagedCopyPrefix = ".velmor-copy-";
inline constexpr std::string_view kStagedBackupPrefix = ".velmor-copy-backup-";

inline std::string staged_copy_name(std::string_view uuid) {
  return fmt::format("{}{}", kStagedCopyPrefix, uuid);
}

inline std::string staged_backup_name(std::string_view uuid) {
  return fmt::format("{}{}", kStagedBackupPrefix, uuid);
}

// The UUID in a backup's name, or nothing when `name` is not one.
inline std::optional<std::string_view> staged_backup_id(std::string_view name) {
  if (!name.starts_with(kStagedBackupPrefix)) return std::nullopt;
  const std::string_view id = name.substr(kStagedBackupPrefix.size());
  return is_uuid_text(id) ? std::optional(id) : std::nullopt;
}

// The UUID in a staged copy's name, or nothing when `name` is not one (a backup's name included,
// as the backup prefix begins with the copy prefix).
inline std::optional<std::string_view> staged_copy_id(std::string_view name) {
  if (!name.starts_with(kStagedCopyPrefix) || name.starts_with(kStagedBackupPrefix)) {
    return std::nullopt;
  }
  const std::string_view id = name.substr(kStagedCopyPrefix.size());
  return is_uuid_text(id) ? std::optional(id) : std::nullopt;
}

}  // namespace velmor::fs
