// Temporary sibling, fsync, rename, folder fsync.
#include "secure_session/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/io_error.h"
#include "base/uuid.h"
#include "secure_session/messages.h"

namespace velmor::secure_session {
namespace {

// The text of a failed write step; empty when the step succeeded.
std::string write_whole(int fd, std::span<const std::uint8_t> bytes) {
  size_t done = 0;
  // write may take fewer bytes than asked: if 60 of 100 are taken, the next call sends 40 from
  // offset 60. Empty input skips the loop and succeeds.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // Interrupted before anything was written, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return io_error_text(errno);
    if (n == 0) return std::string(messages::kWriteWhole);
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& target,
                                   std::span<const std::uint8_t> bytes) {
  const std::filesystem::path temp =
      target.parent_path() / ("." + target.filename().string() + ".tmp-" + uuid_text());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(io_error_text(errno));
  std::string failure = write_whole(fd, bytes);
  // The data must reach the disk before the rename, or a crash could leave `target` naming
  // incomplete content.
  if (failure.empty() && ::fsync(fd) != 0) failure = io_error_text(errno);
  // Closes after a failed step too, but keeps the text of the earlier failure.
  if (::close(fd) != 0 && failure.empty()) failure = io_error_text(errno);
  if (failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0) {
    failure = io_error_text(errno);
  }
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return fail(std::move(failure));
  }
  // Makes the rename itself durable. Errors are ignored here because `target` already has its new
  // content.
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace velmor::secure_session
