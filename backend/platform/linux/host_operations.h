// Host operations: the "plugin:{group}|{op}" calls the web interface makes of the desktop host
// itself (window controls, events, app information). Only granted names are served.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "app_context.h"
#include "dispatch.h"
#include "platform/linux/main_window.h"

namespace velmor::platform::desktop {

inline constexpr std::string_view kHostOperationPrefix = "plugin:";

class HostOperations {
 public:
  HostOperations(const AppContext& context, MainWindow& window)
      : context_(context), window_(window) {}

  // Answers one host operation on the main thread; `name` begins with kHostOperationPrefix.
  // A name outside the grant is refused and logged.
  void handle(std::string_view name, std::string_view args_json, const Reply& reply);

 private:
  const AppContext& context_;
  MainWindow& window_;
  std::atomic<unsigned> next_listener_id_{1};
};

}  // namespace velmor::platform::desktop
