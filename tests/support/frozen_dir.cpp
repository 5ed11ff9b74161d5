// Freezing a folder with permissions or the immutable attribute.
#include "support/frozen_dir.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <system_error>

namespace velmor::testing {

// Makes a folder refuse the removal of its entries by one of two means, picked by effective user
// id. The constructor records in frozen_ and immutable_ whether and how it worked, and the
// destructor reverses just that means, so a failed attempt is not undone.
FrozenDir::FrozenDir(std::filesystem::path dir) : dir_(std::move(dir)) {
  if (geteuid() != 0) {
    std::error_code error;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove, error);
    frozen_ = !error;
    return;
  }
  immutable_ = set_immutable(true);
  frozen_ = immutable_;
}

FrozenDir::~FrozenDir() {
  if (immutable_) {
    set_immutable(false);
  } else if (frozen_) {
    std::error_code error;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
  }
}

bool FrozenDir::set_immutable(bool on) const {
  const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // FS_IOC_SETFLAGS replaces the whole set of flags, so the current ones are read first and just
    // the immutable bit is changed.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

}  // namespace velmor::testing
