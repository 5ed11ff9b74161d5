// Opening a file that was found inside a skill folder, so that what is read is that file and
// nothing else: the last component may not be a link, the opened file must be a regular file
// (a FIFO would block, a device would never end), and the descriptor's own location must still
// lie inside the folder, which catches a component swapped for a link since the folder was walked.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <utility>
#include <vector>

namespace velmor {

// Owns one file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

struct OpenFailure {
  enum class Kind { Os, NotRegular, Outside };
  Kind kind = Kind::Os;
  int error = 0;  // errno for Kind::Os
};

// Opens the resolved path `file` for reading (O_NOFOLLOW, O_NONBLOCK, O_CLOEXEC) and checks the
// descriptor: a regular file whose location lies inside the resolved folder `root`.
std::expected<UniqueFd, OpenFailure> open_regular_file_inside(const std::filesystem::path& file,
                                                              const std::filesystem::path& root);

// The rest of the file's content, read to its end; the errno of a failed read otherwise.
std::expected<std::vector<uint8_t>, int> read_to_end(const UniqueFd& fd);

}  // namespace velmor
