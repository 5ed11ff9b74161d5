// The channel from the folder watcher's thread to the debounce thread: changed path texts in
// arrival order, closed when the watcher stops.
//
// Thread-safe; any number of senders, one receiver. Memory stays bounded during a long burst
// that the receiver has not caught up with: a path equal to the last one waiting is not queued
// again, and once kMaxWaitingPaths wait, they collapse into one empty path, the same "anything
// may have changed" that the system's own overflow gives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace velmor::watcher {

inline constexpr size_t kMaxWaitingPaths = 4096;

class PathChannel {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Received { Path, TimedOut, Closed };

  // Queues `path`; does nothing once the channel is closed.
  void send(std::string path);
  // Ends the channel; a waiting or later receive answers Closed at once, even with paths waiting.
  void close();
  bool closed() const;

  // Takes the oldest waiting path into `path`, waiting for one until `deadline` (none: without
  // limit).
  Received receive(std::string& path, std::optional<Clock::time_point> deadline);

  // For tests: true while the receiver waits without a limit and nothing is waiting, that is
  // once everything sent so far has been handled and the receiver is idle.
  bool TEST_idle() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> waiting_;  // guarded by mutex_
  bool closed_ = false;              // guarded by mutex_
  bool idle_ = false;                // guarded by mutex_
};

}  // namespace velmor::watcher
