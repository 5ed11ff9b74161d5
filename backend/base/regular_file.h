// Opening a file that was found inside a skill folder, so that what is read is that file and
// nothing else: the last component may not be a link, the opened file must be a regular file
// (a FIFO would block, a device would never end), and the descriptor's own location must still
// lie inside the folder, which catches a component swapped for a link since the folder was walked.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "base/file_identity.h"
#include "base/unique_fd.h"

namespace velmor {

struct OpenFailure {
  enum class Kind { Os, NotRegular, Outside };
  Kind kind = Kind::Os;
  int error = 0;  // errno for Kind::Os
};

// An opened regular file and its size when it was opened.
struct OpenedFile {
  UniqueFd fd;
  uint64_t size = 0;
};

// Opens the resolved path `file` for reading (O_NOFOLLOW, O_NONBLOCK, O_CLOEXEC) and checks the
// descriptor: a regular file whose location lies inside the resolved folder `root`. When the
// caller found the file inside the folder by walking it (never through a link) and passes what it
// found as `walked`, a descriptor of that very file needs no look at its location.
std::expected<OpenedFile, OpenFailure> open_regular_file_inside(
    const std::filesystem::path& file, const std::filesystem::path& root,
    std::optional<FileIdentity> walked = std::nullopt);

// The errno with which the kernel refuses what an OpenFailure found: its own errno, EINVAL for a
// file that is not a regular file, ELOOP for one that lies outside the folder.
int open_failure_errno(const OpenFailure& failure);

}  // namespace velmor
