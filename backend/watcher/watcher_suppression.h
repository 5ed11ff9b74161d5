// Self-write suppression: operations that write into the folders the scan watcher observes
// announce the path first, so that their own writes do not come back as change notifications.
// For 1.5 s after an announcement, events at or below the announced paths are dropped and
// events elsewhere are held back until the window has passed. A new announcement replaces the
// previous one.
//
// One per process, registered as a shared state at start-up. Any thread may announce; the
// watcher's debounce thread filters and waits. The lock is a leaf (taken under the DB lock,
// never the other way round), held only while copying or comparing, and used even when a
// holder failed inside it: the data is two plain values that are never left half-written.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/poisonable_mutex.h"

namespace velmor::watcher {

inline constexpr std::chrono::nanoseconds kSuppressionWindow = std::chrono::milliseconds(1500);

class WatcherSuppression {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using Sleep = std::function<void(Clock::duration)>;

  // The system's monotonic clock and a real sleep; tests pass their own.
  WatcherSuppression();
  WatcherSuppression(Now now, Sleep sleep);

  // Replaces the announced paths with `paths` and ends the window 1.5 s from now, also while a
  // window is active. An empty list changes nothing.
  void suppress_watcher_paths(std::span<const std::filesystem::path> paths);
  void suppress_watcher_path(const std::filesystem::path& path) {
    suppress_watcher_paths(std::span(&path, 1));
  }

  // For the debounce thread: while the window is active, a path at or below an announced path
  // (compared component by component, exactly) is dropped and any other path is put into
  // `parked` (replacing what was parked); both return none. Outside the window the path is
  // returned.
  std::optional<std::string> filter_watcher_event(std::string path,
                                                  std::optional<std::string>& parked);

  // For the debounce thread: returns once the window has passed (at once when none is active).
  // Sleeps without holding the lock.
  void wait_watcher_suppression();

 private:
  struct Window {
    std::vector<std::string> paths;
    std::optional<Clock::time_point> until;
  };

  Now now_;
  Sleep sleep_;
  PoisonableMutex<Window> window_;
};

}  // namespace velmor::watcher
