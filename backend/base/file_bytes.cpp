// Writing and reading whole files by descriptor.
#include "base/file_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace velmor {

// Moves whole files between memory and disk through descriptors and hands failures back as errno
// values. For writing, write_file_bytes opens the file and leaves the content to write_fully,
// which drops from the span what each write took until nothing is left. For reading,
// read_regular_file checks what it opened and passes the descriptor on to read_to_end. Flushing a
// folder is separate and reports no failure.
int write_fully(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return 0;
}

int write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     const FileWriteMode& how) {
  // c_str() is read only up to the first NUL, so without this test a shorter, different path would
  // be opened.
  if (path.native().find('\0') != std::string::npos) return EINVAL;
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | how.flags, how.mode));
  if (!fd) return errno;
  int error = 0;
  if (how.exact_mode && ::fchmod(fd.get(), how.mode) != 0) error = errno;
  if (error == 0) error = write_fully(fd.get(), bytes);
  if (error == 0 && how.sync && ::fsync(fd.get()) != 0) error = errno;
  const int closed = fd.close();
  return error != 0 ? error : closed;
}

std::expected<std::vector<std::uint8_t>, int> read_to_end(const UniqueFd& fd) {
  // Room for the whole file as its size says, plus one byte to see the end without growing.
  struct stat st {};
  const size_t expected =
      ::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  std::vector<std::uint8_t> bytes(expected + 1);
  size_t used = 0;
  while (true) {
    // Reached only when the file holds more than its reported size. A 10-byte file gets 11 bytes,
    // and the read after the content finds one free byte and returns 0; a reported size of 0
    // starts at 1 byte and doubles.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

std::expected<std::vector<std::uint8_t>, int> read_regular_file(const std::filesystem::path& path,
                                                                bool follow_link) {
  if (path.native().find('\0') != std::string::npos) return std::unexpected(EINVAL);
  const int no_follow = follow_link ? 0 : O_NOFOLLOW;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow));
  if (!fd) return std::unexpected(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno);
  // The type is taken from the open descriptor, so the file tested is the one read even if the
  // path changes meanwhile.
  if (!S_ISREG(st.st_mode)) return std::unexpected(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  return read_to_end(fd);
}

void sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace velmor
