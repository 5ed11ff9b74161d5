// Which file a path leads to: the device and inode numbers, links followed. Two paths with
// different identities can never resolve to the same canonical path, so comparing identities
// first spares most path resolutions.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace velmor {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  size_t operator()(const FileIdentity& id) const {
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.inode) * 31 +
                                           static_cast<unsigned long long>(id.device));
  }
};

// The identity of what `path` leads to, or none when it cannot be read.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

}  // namespace velmor
