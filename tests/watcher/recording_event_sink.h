// An event sink that keeps what the watcher sends: "<event> <payload JSON>" per event, with the
// moment it arrived.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_sink.h"
#include "support/text_recorder.h"

namespace velmor::testing {

class RecordingEventSink : public platform::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    {
      std::lock_guard lock(mutex_);
      times_.push_back(std::chrono::steady_clock::now());
    }
    events.add(std::string(event) + " " + payload_json);
  }
  std::vector<std::chrono::steady_clock::time_point> times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }

  TextRecorder events;

 private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::steady_clock::time_point> times_;
};

}  // namespace velmor::testing
