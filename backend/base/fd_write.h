// Writing a whole buffer to a file descriptor.
#pragma once

#include <cstdint>
#include <span>

namespace velmor {

// Writes all of `bytes`, going on after partial and interrupted writes. Returns 0, or the errno
// of the failure (EIO when the system accepts no more bytes without saying why).
int write_fully(int fd, std::span<const std::uint8_t> bytes);

}  // namespace velmor
