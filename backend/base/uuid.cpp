// Random UUIDs. The random bytes come from the kernel in blocks, a few hundred identifiers per
// system call: libuuid's generator asks the kernel for its bytes and for several process ids on
// every identifier, and commands make several identifiers each.
#include "base/uuid.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace velmor {
namespace {

class RandomBlock {
 public:
  RandomBlock() { pthread_atfork(nullptr, nullptr, [] { block().forget(); }); }

  // 16 random bytes; false when the kernel gave none.
  bool take(std::uint8_t* out) {
    std::lock_guard lock(mutex_);
    if (used_ + 16 > bytes_.size() && !refill()) return false;
    std::memcpy(out, bytes_.data() + used_, 16);
    used_ += 16;
    return true;
  }

  static RandomBlock& block() {
    static RandomBlock one;
    return one;
  }

 private:
  // A child of fork() must not repeat the identifiers its parent makes next.
  void forget() { used_ = bytes_.size(); }

  bool refill() {
    size_t filled = 0;
    while (filled < bytes_.size()) {
      const ssize_t got = getrandom(bytes_.data() + filled, bytes_.size() - filled, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      filled += static_cast<size_t>(got);
    }
    used_ = 0;
    return true;
  }

  std::mutex mutex_;
  std::array<std::uint8_t, 4096> bytes_{};
  size_t used_ = bytes_.size();
};

}  // namespace

std::string uuid_text() {
  uuid_t id;
  if (RandomBlock::block().take(id)) {
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0f) | 0x40);  // version 4
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3f) | 0x80);  // RFC 4122 variant
  } else {
    uuid_generate_random(id);
  }
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (dash ? c != '-' : !hex) return false;
  }
  return true;
}

}  // namespace velmor
