// One open with O_CREAT|O_TRUNC and a whole write. O_NONBLOCK keeps a FIFO without reader from
// stalling the main thread; regular files ignore it.
#include "desktop/exported_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/fd_write.h"
#include "base/io_error.h"
#include "desktop/messages.h"

namespace velmor::desktop {

Result<void> write_exported_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  const std::string text(path);
  if (text.find('\0') != std::string::npos) {
    return fail(fmt::format(msg::kExportWriteFailed, io_error_text(EINVAL)));
  }
  const int fd = ::open(text.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return fail(fmt::format(msg::kExportWriteFailed, io_error_text(errno)));
  int error = write_fully(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return fail(fmt::format(msg::kExportWriteFailed, io_error_text(error)));
  return {};
}

}  // namespace velmor::desktop
