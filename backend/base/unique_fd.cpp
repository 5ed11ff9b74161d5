// UniqueFd.
#include "base/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace velmor {

// Closes the owned descriptor, where a negative value means none.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // Emptied first, so even a failed close is not repeated by the destructor.
  const int rc = ::close(std::exchange(fd_, -1));
  return rc == 0 ? 0 : errno;
}

}  // namespace velmor
