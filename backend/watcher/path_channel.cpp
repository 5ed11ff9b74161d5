// The path channel between the folder watcher and the debounce thread.
#include "watcher/path_channel.h"

#include <utility>

namespace velmor::watcher {

// Passes path texts between threads through one queue under one mutex, with a condition variable
// to wake the receiver. Closing drops what is queued, and later sends are ignored.
void PathChannel::send(std::string path) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (!waiting_.empty() && waiting_.back() == path) return;
    if (waiting_.size() >= kMaxWaitingPaths) {
      // With 4096 paths waiting, one more different path leaves a single empty entry; the new path
      // is dropped too.
      waiting_.clear();
      waiting_.emplace_back();
    } else {
      waiting_.push_back(std::move(path));
    }
  }
  arrived_.notify_one();
}

void PathChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting_.clear();
  }
  arrived_.notify_all();
}

bool PathChannel::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

PathChannel::Received PathChannel::receive(std::string& path,
                                           std::optional<Clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return closed_ || !waiting_.empty(); };
  if (deadline) {
    if (!arrived_.wait_until(lock, *deadline, ready)) return Received::TimedOut;
  } else {
    // Set only for the unlimited wait, so TEST_idle stays false while the receiver waits with a
    // deadline.
    idle_ = true;
    arrived_.wait(lock, ready);
    idle_ = false;
  }
  // Has to precede front(): close() empties the queue, and the wait also ends for a closed
  // channel.
  if (closed_) return Received::Closed;
  path = std::move(waiting_.front());
  waiting_.pop_front();
  return Received::Path;
}

bool PathChannel::TEST_idle() const {
  std::lock_guard lock(mutex_);
  return idle_ && waiting_.empty();
}

}  // namespace velmor::watcher
