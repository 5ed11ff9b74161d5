// A running scan-folder watcher: the folder watcher, the channel its changes go into, and the
// debounce thread that turns a burst of changes into one "scan-sources-changed" event once the
// folders have been quiet for the quiet time and the self-write suppression window has passed.
//
// Threads: the folder watcher's thread only sends into the channel; the debounce thread is the
// channel's one reader and the only user of its parked slot, and shares only the suppression
// and the event sink (both safe from any thread).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/result.h"
#include "platform/event_sink.h"
#include "platform/folder_watcher.h"
#include "watcher/path_channel.h"
#include "watcher/watcher_suppression.h"

namespace velmor::watcher {

// How long the folders must stay quiet before a change is reported.
inline constexpr std::chrono::nanoseconds kQuietTime = std::chrono::seconds(3);

// The folder watcher's handler: sends the first changed path that is not a file the operating
// system's file browsers leave behind (desktop.ini, .DS_Store, ...) as its text; an overflow
// sends an empty text; errors and changes of such files alone send nothing.
platform::FolderChangeHandler forward_watcher_event(std::shared_ptr<PathChannel> channel);

// The debounce thread's body; returns when the channel is closed, without reporting what it was
// waiting to report.
void scan_watcher_debounce(PathChannel& channel, WatcherSuppression& suppression,
                           platform::EventSink& events, std::chrono::nanoseconds quiet_time);

class ScanWatcher {
 public:
  // Takes over `folders`, whose handler feeds `channel`, and starts the debounce thread. Fails
  // with the system's text when the thread cannot be started (`folders` is then stopped).
  static Result<std::unique_ptr<ScanWatcher>> start(
      std::unique_ptr<platform::FolderWatcher> folders, std::shared_ptr<PathChannel> channel,
      WatcherSuppression& suppression, platform::EventSink& events,
      std::chrono::nanoseconds quiet_time);

  // Stops the folder watcher, closes the channel and waits for the debounce thread to end (at
  // most the rest of a suppression window it is waiting out).
  ~ScanWatcher();
  ScanWatcher(const ScanWatcher&) = delete;
  ScanWatcher& operator=(const ScanWatcher&) = delete;

 private:
  ScanWatcher(std::unique_ptr<platform::FolderWatcher> folders,
              std::shared_ptr<PathChannel> channel)
      : folders_(std::move(folders)), channel_(std::move(channel)) {}

  std::unique_ptr<platform::FolderWatcher> folders_;
  std::shared_ptr<PathChannel> channel_;
  std::thread debounce_;
};

}  // namespace velmor::watcher
