// The shared state that holds the running scan-folder watcher, if any.
#pragma once

#include <memory>

#include "base/poisonable_mutex.h"

namespace velmor::watcher {

class ScanWatcher;

// Registered empty at start; configuring the watcher replaces its content.
struct ScanWatcherState {
  PoisonableMutex<std::shared_ptr<ScanWatcher>> running;
};

}  // namespace velmor::watcher
