// One open with O_CREAT|O_TRUNC and a whole write. O_NONBLOCK keeps a FIFO without reader from
// stalling the main thread; regular files ignore it.
#include "desktop/exported_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_bytes.h"
#include "base/io_error.h"
#include "desktop/messages.h"

namespace velmor::desktop {

Result<void> write_exported_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  const std::string text(path);
  if (text.find('\0') != std::string::npos) {
    return fail(fmt::format(msg::kExportWriteFailed, io_error_text(EINVAL)));
  }
  const int error =
      write_file_bytes(text, bytes, {.flags = O_CREAT | O_TRUNC | O_NONBLOCK, .mode = 0666});
  if (error != 0) return fail(fmt::format(msg::kExportWriteFailed, io_error_text(error)));
  return {};
}

}  // namespace velmor::desktop
