// Folder trees deeper than any path can name, for the walks that must survive them, and a thread
// with a small stack on which a walk that recursed once per level would overflow long before
// such a tree ends.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmor::testing {

// A chain of `levels` folders named `name`, each inside the one before, the first made in `top`
// (created if missing). Built with mkdirat/openat, since its deepest paths exceed PATH_MAX; the
// destructor removes whatever of it is left.
class DeepChain {
 public:
  DeepChain(const std::filesystem::path& top, size_t levels, std::string name = "d");
  ~DeepChain();
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;

  // The first folder of the chain.
  std::filesystem::path first() const { return top_ / name_; }
  // Writes a regular file `file_name` into the deepest folder.
  void write_at_bottom(const std::string& file_name, std::string_view content) const;
  // The path text of an entry in the deepest folder (longer than PATH_MAX).
  std::string bottom_path(const std::string& file_name) const;

 private:
  std::filesystem::path top_;
  size_t levels_;
  std::string name_;
};

// Runs `work` on a new thread whose stack is `stack_bytes` and waits for it to end.
void run_on_small_stack(const std::function<void()>& work, size_t stack_bytes = 512 * 1024);

}  // namespace velmor::testing
