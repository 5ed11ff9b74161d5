// A folder whose entries cannot be removed for as long as the guard lives, to drive removal
// failures on the real disk. Unprivileged, the folder loses its write permission; as root (where
// permissions do not stop removal) it is made immutable instead, which needs a file system with
// that attribute. Check frozen() and skip the test when neither worked.
#pragma once

#include <filesystem>

namespace velmor::testing {

class FrozenDir {
 public:
  explicit FrozenDir(std::filesystem::path dir);
  ~FrozenDir();
  FrozenDir(const FrozenDir&) = delete;
  FrozenDir& operator=(const FrozenDir&) = delete;

  bool frozen() const { return frozen_; }

 private:
  bool set_immutable(bool on) const;

  std::filesystem::path dir_;
  bool frozen_ = false;
  bool immutable_ = false;
};

}  // namespace velmor::testing
