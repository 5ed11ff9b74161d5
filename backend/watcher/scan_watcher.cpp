// Forwarding folder changes, debouncing them, and the life of one running watcher.
#include "watcher/scan_watcher.h"

#include <optional>
#include <system_error>
#include <utility>

#include "base/path_text.h"
#include "records/json_quote.h"
#include "skill/os_metadata.h"
#include "watcher/messages.h"

namespace velmor::watcher {

// Carries folder changes from the folder watcher through the channel to a debounce thread, which
// emits one event for a burst. The handler reduces each change to at most one path text; the
// debounce loop passes it through the suppression and waits until the channel stays quiet.
// ScanWatcher owns the folder watcher and the thread, and its destructor ends source, channel and
// thread in that order.
platform::FolderChangeHandler forward_watcher_event(std::shared_ptr<PathChannel> channel) {
  return [channel = std::move(channel)](platform::OsResult<platform::FolderChange> change) {
    if (!change) return;
    if (change->paths.empty()) {
      channel->send(std::string());
      return;
    }
    for (const auto& path : change->paths) {
      if (skill::is_os_metadata_file(path)) continue;
      channel->send(path_text(path));
      // One path stands for the whole change; the remaining paths are not sent.
      return;
    }
  };
}

void scan_watcher_debounce(PathChannel& channel, WatcherSuppression& suppression,
                           platform::EventSink& events, std::chrono::nanoseconds quiet_time) {
  using Received = PathChannel::Received;
  std::optional<std::string> parked;
  std::string received;
  for (;;) {
    if (channel.receive(received, std::nullopt) == Received::Closed) return;
    std::optional<std::string> latest =
        suppression.filter_watcher_event(std::move(received), parked);
    // Every arrival, also one the suppression drops or parks, restarts the quiet time.
    for (;;) {
      // The deadline is computed afresh for each arrival: with a quiet time of 3 s, arrivals at 0,
      // 2 and 4 s end the burst at about 7 s.
      const auto got = channel.receive(received, PathChannel::Clock::now() + quiet_time);
      if (got == Received::Closed) return;
      if (got == Received::TimedOut) break;
      if (auto passed = suppression.filter_watcher_event(std::move(received), parked)) {
        latest = std::move(passed);
      }
    }
    if (parked) {
      // A parked path wins over a passed one, and the slot is emptied so that the next burst
      // starts without it.
      latest = std::exchange(parked, std::nullopt);
      suppression.wait_watcher_suppression();
      // A watcher replaced during that wait no longer reports.
      if (channel.closed()) return;
    } else if (!latest) {
      continue;
    }
    events.emit(msg::kScanSourcesChangedEvent, records::json_string(*latest));
  }
}

Result<std::unique_ptr<ScanWatcher>> ScanWatcher::start(
    std::unique_ptr<platform::FolderWatcher> folders, std::shared_ptr<PathChannel> channel,
    WatcherSuppression& suppression, platform::EventSink& events,
    std::chrono::nanoseconds quiet_time) {
  std::unique_ptr<ScanWatcher> watcher(new ScanWatcher(std::move(folders), std::move(channel)));
  try {
    watcher->debounce_ =
        std::thread([channel = watcher->channel_, &suppression, &events, quiet_time] {
          scan_watcher_debounce(*channel, suppression, events, quiet_time);
        });
  } catch (const std::system_error& e) {
    // Returning destroys the half-built watcher: its destructor stops the folder watcher and
    // closes the channel, and skips the join because no thread was started.
    return fail(e.what());
  }
  return watcher;
}

ScanWatcher::~ScanWatcher() {
  folders_.reset();
  channel_->close();
  if (debounce_.joinable()) debounce_.join();
}

}  // namespace velmor::watcher
