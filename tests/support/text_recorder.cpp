// TextRecorder.
#include "support/text_recorder.h"

#include <algorithm>

namespace velmor::testing {

// Appends under the mutex and then wakes the waiters, which test their condition again on the
// whole list. Notifying after the lock is released spares a woken thread from blocking on it at
// once.
void TextRecorder::add(std::string text) {
  {
    std::lock_guard lock(mutex_);
    texts_.push_back(std::move(text));
  }
  added_.notify_all();
}

std::vector<std::string> TextRecorder::texts() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

bool TextRecorder::wait_until(const std::function<bool(const std::vector<std::string>&)>& done,
                              std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before any waiting, so texts that arrived earlier count. `done` runs
  // with the mutex held and must not call back into this recorder, or it deadlocks.
  return added_.wait_for(lock, timeout, [&] { return done(texts_); });
}

bool TextRecorder::wait_for(const std::string& text, std::chrono::milliseconds timeout) const {
  return wait_until(
      [&](const std::vector<std::string>& texts) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
      },
      timeout);
}

void TextRecorder::clear() {
  std::lock_guard lock(mutex_);
  texts_.clear();
}

}  // namespace velmor::testing
