// Ending and restarting the process through the host's event loop.
#pragma once

namespace velmor::platform {

class AppControl {
 public:
  virtual ~AppControl() = default;
  // Ends the event loop; the process then exits with `code`. Safe from any thread.
  virtual void request_exit(int code) = 0;
  // Ends the event loop and starts the program's executable anew once it has ended.
  virtual void request_restart() = 0;
};

}  // namespace velmor::platform
