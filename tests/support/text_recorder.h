// A thread-safe list of texts that other threads append to (changes a watcher reports, events a
// sink receives), and waits for what a test expects to arrive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velmor::testing {

class TextRecorder {
 public:
  void add(std::string text);
  std::vector<std::string> texts() const;
  // Waits until `done` holds for the texts so far (or `timeout` passes); returns whether it held.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until `text` has been added.
  bool wait_for(const std::string& text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<std::string> texts_;
};

}  // namespace velmor::testing
