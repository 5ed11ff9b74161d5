// One running instance per user: a lock file decides who is first, and a Unix socket carries a
// later launch's arguments and working folder to it.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace velmor::host::gtk {

// A folder for this user's runtime files (lock, socket, tray icon): $XDG_RUNTIME_DIR/<identifier>,
// else /tmp/<identifier>-<uid>; created 0700. Empty when it exists but is not ours alone.
std::string private_runtime_dir(const std::string& identifier);

class SingleInstance {
 public:
  explicit SingleInstance(std::string identifier) : identifier_(std::move(identifier)) {}
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is the first instance. Otherwise hands `args` and the working folder
  // to the running instance and returns false; the caller then exits with code 0.
  bool acquire_or_hand_over(const std::vector<std::string>& args);

  // First instance only: accepts hand-overs on the main loop; `on_activate` runs on the main
  // thread for each one.
  void listen(std::function<void()> on_activate);

 private:
  void hand_over(const std::string& socket_path, const std::vector<std::string>& args) const;

  std::string identifier_;
  std::string socket_path_;
  int lock_fd_ = -1;
  GSocketService* service_ = nullptr;
  std::function<void()> on_activate_;
};

}  // namespace velmor::host::gtk
