// Creating a file whole: its content is on disk before its name appears, and an entry already
// there under that name is never replaced.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

namespace velmor {

// Writes `pieces`, one after another, to an unnamed file in `target`'s folder (created with
// `mode`, subject to the umask), flushes it, gives it the name `target` and flushes the folder.
// True when the file was made; false when something already stands at `target`, which is left as
// it is; otherwise the errno of the first failing step (EOPNOTSUPP when the file system cannot make
// unnamed files). Nothing is left behind when no file was made, also when the process is killed on
// the way.
std::expected<bool, int> create_file_whole(const std::filesystem::path& target,
                                           std::span<const std::span<const std::uint8_t>> pieces,
                                           mode_t mode);

// The same for content in one piece.
inline std::expected<bool, int> create_file_whole(const std::filesystem::path& target,
                                                  std::span<const std::uint8_t> bytes,
                                                  mode_t mode) {
  const std::span<const std::uint8_t> pieces[] = {bytes};
  return create_file_whole(target, pieces, mode);
}

}  // namespace velmor
