// One running instance per user: a lock file decides who is first, and a Unix socket carries a
// later launch's arguments and working folder to it.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velmor::host::gtk {

// The most a hand-over message may hold, its newline included. A connection that sends more
// without a newline is closed unanswered.
inline constexpr std::size_t kMaxHandOverMessage = 4096;

class SingleInstance {
 public:
  // `runtime_dir` is the user's private runtime folder (private_runtime_dir); empty when there is
  // none, and then every launch runs on its own.
  explicit SingleInstance(std::string runtime_dir) : runtime_dir_(std::move(runtime_dir)) {}
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is the first instance. Otherwise hands `args` and the working folder
  // to the running instance and returns false; the caller then exits with code 0.
  bool acquire_or_hand_over(const std::vector<std::string>& args);

  // First instance only: accepts hand-overs on the main loop; `on_activate` runs on the main
  // thread for each one. Only connections of the same user are read, and at most
  // kMaxHandOverMessage bytes of each.
  void listen(std::function<void()> on_activate);

 private:
  void hand_over(const std::string& socket_path, const std::vector<std::string>& args) const;

  std::string runtime_dir_;
  std::string socket_path_;
  int lock_fd_ = -1;
  GSocketService* service_ = nullptr;
  std::function<void()> on_activate_;
};

}  // namespace velmor::host::gtk
