// The one window, "main", as the shell needs it. Every call is safe from any thread: requests are
// carried out on the main thread.
#pragma once

#include <optional>

namespace velmor::platform {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Asks window "main" to show itself, leave the minimised state and take the focus, in that
  // order; each request is best effort.
  virtual void show_main_window() = 0;
  // Whether window "main" is visible (minimised counts as visible); nullopt when the question
  // fails or there is no window.
  virtual std::optional<bool> main_window_visible() = 0;
};

}  // namespace velmor::platform
