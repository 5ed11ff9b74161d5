// Opening and reading regular files inside a folder.
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/path_compare.h"
#include "base/resolve_path.h"

namespace velmor {

// Opens first and judges the descriptor afterwards, so the type, identity and location checks
// concern the very file that will be read, whatever happens to the path meanwhile. An early return
// after the open closes the descriptor through UniqueFd; success moves it to the caller.
// open_failure_errno turns the failure kinds into errno values.
std::expected<OpenedFile, OpenFailure> open_regular_file_inside(
    const std::filesystem::path& file, const std::filesystem::path& root,
    std::optional<FileIdentity> walked) {
  // c_str() would end at an embedded NUL and name a different, shorter path.
  if (file.native().find('\0') != std::string::npos) {
    return std::unexpected(OpenFailure{OpenFailure::Kind::Os, EINVAL});
  }
  // O_NOFOLLOW guards only the last component, hence the location check below.
  UniqueFd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(OpenFailure{OpenFailure::Kind::Os, errno});
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return std::unexpected(OpenFailure{OpenFailure::Kind::Os, errno});
  if (!S_ISREG(st.st_mode)) return std::unexpected(OpenFailure{OpenFailure::Kind::NotRegular});
  // Device and inode together identify the file; without `walked` this is false.
  const bool the_walked_file = walked && *walked == FileIdentity{st.st_dev, st.st_ino};
  if (!the_walked_file) {
    // Where the kernel says the descriptor lies. Without /proc the check is skipped; the path was
    // resolved inside the folder just before.
    const auto location = read_link_target("/proc/self/fd/" + std::to_string(fd.get()));
    if (location && !path_starts_with(*location, root)) {
      return std::unexpected(OpenFailure{OpenFailure::Kind::Outside});
    }
  }
  return OpenedFile{std::move(fd), static_cast<uint64_t>(st.st_size)};
}

int open_failure_errno(const OpenFailure& failure) {
  switch (failure.kind) {
    case OpenFailure::Kind::Os:
      return failure.error;
    case OpenFailure::Kind::NotRegular:
      return EINVAL;
    case OpenFailure::Kind::Outside:
      return ELOOP;
  }
  return EINVAL;
}

}  // namespace velmor
