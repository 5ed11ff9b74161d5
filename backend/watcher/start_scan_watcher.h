// Configuring the scan watcher: collect the folders to observe, start a folder watcher on them
// with its debounce thread, and put it in place of the running one.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "agents/detection_context.h"
#include "base/result.h"
#include "platform/event_sink.h"
#include "platform/folder_watcher.h"
#include "records/scan_records.h"
#include "watcher/scan_watcher.h"
#include "watcher/scan_watcher_state.h"
#include "watcher/watcher_suppression.h"

namespace velmor::watcher {

using FolderWatcherFactory =
    std::function<platform::OsResult<std::unique_ptr<platform::FolderWatcher>>(
        platform::FolderChangeHandler)>;

// What a configuration works with; the states and the sink outlive every watcher.
struct ScanWatcherEnv {
  ScanWatcherState& state;
  WatcherSuppression& suppression;
  platform::EventSink& events;
  std::optional<std::filesystem::path> library_root;  // none when not registered
  agents::DetectionContext detection;
  FolderWatcherFactory create_watcher = platform::create_folder_watcher;
  std::chrono::nanoseconds quiet_time = kQuietTime;
};

// Detects the agents (sorted by instanceId), collects the targets (watch_targets.h; of the
// sources only the paths count) and observes
// each in its mode with a new folder watcher; a target that cannot be observed is skipped. Then
// replaces the running watcher, which stops (after the state's lock is released), and returns
// how many targets are observed. Fails with the system's text when the folder watcher or its
// debounce thread cannot be started, or with "poisoned lock: another task failed inside"; the
// running watcher then stays. Takes the state's lock only for the exchange, never the DB lock.
Result<uint64_t> start_scan_watcher(const ScanWatcherEnv& env,
                                    std::span<const records::ScanSource> sources);

}  // namespace velmor::watcher
