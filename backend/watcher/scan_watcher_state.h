// The shared state that holds the running scan-folder watcher, if any.
#pragma once

#include <memory>

#include "base/poisonable_mutex.h"
#include "watcher/scan_watcher.h"

namespace velmor::watcher {

// Registered empty at start; each successful configuration replaces its content, and the
// replaced watcher stops. The lock is a leaf, held only for the exchange; a poisoned lock
// refuses configuration with the poisoned-lock text.
struct ScanWatcherState {
  PoisonableMutex<std::unique_ptr<ScanWatcher>> running;
};

}  // namespace velmor::watcher
