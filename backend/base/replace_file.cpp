// Temporary sibling, fsync, rename, folder fsync.
#include "base/replace_file.h"

#include <unistd.h>

#include <cerrno>

#include "base/file_bytes.h"
#include "base/uuid.h"

namespace velmor {

std::expected<void, int> replace_file(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes, mode_t mode) {
  const std::filesystem::path temp =
      target.parent_path() / ("." + target.filename().string() + ".tmp-" + uuid_text());
  int error = write_file_bytes(temp, bytes, {.flags = O_CREAT | O_EXCL, .mode = mode, .sync = true});
  // An EEXIST means the sibling was someone else's: it is not ours to remove.
  if (error == EEXIST) return std::unexpected(error);
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return std::unexpected(error);
  }
  sync_folder(target.parent_path());
  return {};
}

}  // namespace velmor
