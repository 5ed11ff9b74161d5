// Desktop notifications shown by the system's notification service.
#pragma once

#include <string_view>

#include "base/result.h"

namespace velmor::platform {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows one notification of the program with `title` and `body`; fails with the notification
  // service's own error text. Safe from any thread.
  virtual Result<void> show(std::string_view title, std::string_view body) = 0;
};

}  // namespace velmor::platform
