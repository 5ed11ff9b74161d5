// Installing an update by replacing the program file.
#include "platform/posix/executable_updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/file_bytes.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/resolve_path.h"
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
  const int error = write_file_bytes(
      path, package, {.flags = O_CREAT | O_EXCL, .mode = 0755, .exact_mode = true, .sync = true});
  // An EEXIST means the file was someone else's: it is not ours to remove.
  if (error != 0 && error != EEXIST) ::unlink(path.c_str());
  return error;
}

Result<std::filesystem::path> running_executable() {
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

// $APPIMAGE, resolved, when the AppImage runtime started this very process: the runtime sets
// $APPDIR to where it mounted the image, and the running executable lies inside that mount. A
// variable inherited from another AppImage program (a terminal in an editor) names that other
// program, whose mount does not hold ours. A mount at "/" holds every program, so it proves
// nothing and the running executable is used.
std::optional<std::filesystem::path> own_appimage(const std::filesystem::path& running) {
  const char* image = std::getenv("APPIMAGE");
  const char* mount = std::getenv("APPDIR");
  if (image == nullptr || image[0] != '/' || mount == nullptr || mount[0] != '/') {
    return std::nullopt;
  }
  const auto mount_dir = resolve_path(mount);
  if (!mount_dir || *mount_dir == mount_dir->root_path() ||
      path_equal_components(running, *mount_dir) ||
      !path_starts_with(running, *mount_dir)) {
    return std::nullopt;
  }
  auto file = resolve_path(image);
  struct stat st {};
  if (!file || ::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return *file;
}

}  // namespace

Result<std::filesystem::path> installed_program_file() {
  auto running = running_executable();
  if (!running) return fail(running.error());
  if (auto image = own_appimage(*running)) return *image;
  return running;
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
  // A link stays a link: the file it leads to is what gets replaced.
  if (auto resolved = resolve_path(*target)) target = std::move(*resolved);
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
