// The handle every hook and command receives: shared states, platform services and the runtime.
#pragma once

#include "base/state_registry.h"
#include "base/task_runtime.h"
#include "platform/platform.h"

namespace velmor {

class AppHandle {
 public:
  AppHandle(platform::Platform platform, TaskRuntime& runtime)
      : platform_(platform), runtime_(runtime) {}

  StateRegistry& states() { return states_; }
  const platform::Platform& platform() const { return platform_; }
  TaskRuntime& runtime() { return runtime_; }

 private:
  platform::Platform platform_;
  TaskRuntime& runtime_;
  StateRegistry states_;
};

}  // namespace velmor
