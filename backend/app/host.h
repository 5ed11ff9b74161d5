// A host runs the program on a platform: the desktop host (window, web view, tray) or the
// headless command host used by tests and benchmarks.
#pragma once

#include <functional>

#include "base/result.h"
#include "platform/platform.h"

namespace velmor {

class AppHandle;
struct AppContext;

// The setup hook: runs once on the main thread before any page message is handled; an error
// ends start-up.
using SetupHook = std::function<Result<void>(AppHandle&)>;

class Host {
 public:
  virtual ~Host() = default;
  // The services this host offers; valid for the host's whole life.
  virtual platform::Platform platform() = 0;
  // Runs the program to its end: creates the hidden window "main", calls `setup`, then routes
  // every page message to the dispatcher until the event loop ends. Returns the exit code.
  virtual int run(const AppContext& context, AppHandle& app, const SetupHook& setup) = 0;
};

}  // namespace velmor
