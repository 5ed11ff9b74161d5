// Events from the native side to the web interface.
#pragma once

#include <string>
#include <string_view>

namespace velmor::platform {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Delivers `event` with its JSON payload to every listener of the page; safe from any thread.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

}  // namespace velmor::platform
