// Installing an update by replacing the program file.
#include "platform/posix/executable_updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/fd_write.h"
#include "base/io_error.h"
#include "base/uuid.h"
#include "build_settings.h"

namespace velmor::platform {
namespace {

UpdateTrust built_in_trust() {
  UpdateTrust trust;
  for (std::string_view host : build::kTrustedUpdateHosts) {
    if (!host.empty()) trust.hosts.emplace_back(host);
  }
  trust.public_key = std::string(build::kUpdaterPublicKey);
  return trust;
}

// Writes the new program to the new file `path`; returns 0 or the errno of the failing step,
// after removing what it created.
int write_program(const std::filesystem::path& path, std::span<const std::uint8_t> package) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  if (fd < 0) return errno;
  int error = ::fchmod(fd, 0755) == 0 ? 0 : errno;  // the umask may have taken bits away
  if (error == 0) error = write_fully(fd, package);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<std::filesystem::path> installed_program_file() {
  if (const char* image = std::getenv("APPIMAGE"); image != nullptr && image[0] == '/') {
    return std::filesystem::path(image);
  }
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n < 0) return fail(io_error_text(errno));
  std::string path(buffer, static_cast<size_t>(n));
  // Once an update has replaced the file, the kernel names the old one "<path> (deleted)"; the
  // program file is the new one at <path>.
  constexpr std::string_view kDeleted = " (deleted)";
  struct stat st;
  if (path.ends_with(kDeleted) && ::lstat(path.c_str(), &st) != 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return std::filesystem::path(path);
}

ExecutableUpdater::ExecutableUpdater() : trust_(built_in_trust()) {}

ExecutableUpdater::ExecutableUpdater(UpdateTrust trust, std::optional<std::filesystem::path> target)
    : trust_(std::move(trust)), target_(std::move(target)) {}

std::string_view ExecutableUpdater::platform_key() const {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#else
  return "linux-unknown";
#endif
}

std::string_view ExecutableUpdater::current_version() const { return build::kVersion; }

Result<void> ExecutableUpdater::install(std::span<const std::uint8_t> package) {
  auto target = target_ ? Result<std::filesystem::path>(*target_) : installed_program_file();
  if (!target) return fail(target.error());
  const std::filesystem::path folder = target->parent_path();
  const std::filesystem::path staged =
      folder / ("." + target->filename().string() + ".update-" + uuid_text());
  if (const int error = write_program(staged, package); error != 0) {
    return fail(io_error_text(error));
  }
  if (::rename(staged.c_str(), target->c_str()) != 0) {
    const int error = errno;
    ::unlink(staged.c_str());
    return fail(io_error_text(error));
  }
  sync_folder(folder);
  return {};
}

}  // namespace velmor::platform
